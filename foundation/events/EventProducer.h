#pragma once

class CKvoEvent;

// Fires events to the consumers subscribed to their key. Destroying a producer removes all
// its registrations.
class CEventProducer {
public:
    CEventProducer();
    virtual ~CEventProducer();
    CEventProducer(const CEventProducer&) = delete;
    CEventProducer& operator=(const CEventProducer&) = delete;

    virtual const char* GetRegistryName() = 0;

    // Whether any producer has registered the key.
    bool IsProduced(int category, int code);
    void RegisterProducer(int category, int code);
    void UnregisterAll();

    // Delivers the event to every subscriber before returning; nothing while muted.
    void Fire(CKvoEvent* event);
    // Fires a plain event with that category and code.
    void Fire(int category, int code);

    // While not 0 the producer fires nothing.
    int m_bMute = 0;
};
