#pragma once

class CKvoEvent;

// Receives the events it subscribed to, synchronously, on the firing thread. Destroying a
// consumer removes all its subscriptions.
class CEventConsumer {
public:
    CEventConsumer();
    virtual ~CEventConsumer();
    CEventConsumer(const CEventConsumer&) = delete;
    CEventConsumer& operator=(const CEventConsumer&) = delete;

    // The event belongs to the producer and lives only for the call.
    virtual void OnEvent(CKvoEvent* event);
    // The object's name for diagnostics.
    virtual const char* GetRegistryName() = 0;

    // Subscribes at priority 5; priorities outside 0..9 are clamped (0 is delivered first).
    void Subscribe(int category, int code);
    void Subscribe(int category, int code, int priority);
    void UnsubscribeAll();

    // While not 0 the consumer is passed over by every delivery.
    int m_bDeaf = 0;
};
