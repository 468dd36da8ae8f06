#pragma once
#include <map>
#include <vector>

#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "foundation/events/KvoEvent.h"

// The process-wide event bus: subscriptions in ten priority levels, delivered synchronously
// level by level (0 first) on the firing thread, without queue or lock. It owns neither
// consumers, producers nor events.
class CEventDispatcher {
public:
    static constexpr int kLevels = 10;
    static constexpr int kDefaultPriority = 5;

    // Created on first use.
    static CEventDispatcher* GetInstance();
    // Destroys the instance; the next use creates a fresh one.
    static void DestroyInstance();

    void Subscribe(int category, int code, CEventConsumer* consumer, int priority);
    // Category and code -1 remove every entry of the consumer; otherwise the entries of that key.
    void Unsubscribe(int category, int code, CEventConsumer* consumer);
    void Dispatch(CKvoEvent* event);
    bool IsProduced(int category, int code) const;
    void RegisterProducer(int category, int code, CEventProducer* producer);
    // Category and code -1 remove every registration of the producer; otherwise those of that key.
    void UnregisterProducer(int category, int code, CEventProducer* producer);

private:
    CEventDispatcher() = default;

    // Equal keys keep the order in which they were added.
    std::multimap<int, CEventConsumer*> m_Subscriptions[kLevels];
    std::vector<int> m_ActiveLevels;
    std::multimap<int, CEventProducer*> m_Producers;
};
