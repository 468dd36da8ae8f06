#include "foundation/events/EventDispatcher.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The process-wide dispatcher. A plain pointer, which static destruction leaves alone: the
// dispatcher ends only through DestroyInstance, so consumers and producers that end after it
// (at exit too) find null rather than a destroyed object.
CEventDispatcher*& instance() {
    static CEventDispatcher* dispatcher = nullptr;
    return dispatcher;
}

int clampPriority(int priority) {
    return std::clamp(priority, 0, CEventDispatcher::kLevels - 1);
}

template <typename Map, typename Value>
void eraseEntries(Map& map, int category, int code, Value* value) {
    const bool all = category == -1 && code == -1;
    for (auto it = map.begin(); it != map.end();) {
        if (it->second == value && (all || it->first == category + code))
            it = map.erase(it);
        else
            ++it;
    }
}

}  // namespace

// --- CKvoEvent ---

CKvoEvent::CKvoEvent(int category, int code) : m_nCategory(category), m_nCode(code) {}

CKvoEvent::CKvoEvent(const CKvoEvent& other) = default;
CKvoEvent& CKvoEvent::operator=(const CKvoEvent& other) = default;
CKvoEvent::~CKvoEvent() = default;

std::unique_ptr<CKvoEvent> CKvoEvent::Clone() const {
    return std::make_unique<CKvoEvent>(*this);
}

void CKvoEvent::SetText(const char* text) {
    std::size_t length = text ? std::min<std::size_t>(std::strlen(text), kTextSize - 1) : 0;
    if (length) std::memcpy(m_szText, text, length);
    m_szText[length] = '\0';
}

// --- CEventDispatcher ---

CEventDispatcher* CEventDispatcher::GetInstance() {
    CEventDispatcher*& dispatcher = instance();
    if (!dispatcher) dispatcher = new CEventDispatcher;
    return dispatcher;
}

void CEventDispatcher::DestroyInstance() {
    // Cleared first: whatever the dispatcher's end unsubscribes finds no dispatcher.
    delete std::exchange(instance(), nullptr);
}

void CEventDispatcher::Subscribe(int category, int code, CEventConsumer* consumer, int priority) {
    const int level = clampPriority(priority);
    if (std::find(m_ActiveLevels.begin(), m_ActiveLevels.end(), level) == m_ActiveLevels.end()) {
        m_ActiveLevels.push_back(level);
        std::sort(m_ActiveLevels.begin(), m_ActiveLevels.end());
    }
    m_Subscriptions[level].emplace(category + code, consumer);
}

void CEventDispatcher::Unsubscribe(int category, int code, CEventConsumer* consumer) {
    for (int level : m_ActiveLevels) eraseEntries(m_Subscriptions[level], category, code, consumer);
}

void CEventDispatcher::Dispatch(CKvoEvent* event) {
    if (!event) return;
    const int key = event->GetKey();
    // Levels that become active during this delivery are not visited by it.
    const std::vector<int> levels = m_ActiveLevels;
    for (int level : levels) {
        auto& table = m_Subscriptions[level];
        std::vector<CEventConsumer*> consumers;
        auto [first, last] = table.equal_range(key);
        for (auto it = first; it != last; ++it)
            if (it->second->m_bDeaf == 0) consumers.push_back(it->second);
        // A consumer may unsubscribe, or be destroyed, by an earlier one's handler: call it
        // only while it is still subscribed. One that is subscribed twice is called twice.
        for (std::size_t i = 0; i < consumers.size(); ++i) {
            CEventConsumer* consumer = consumers[i];
            auto [from, to] = table.equal_range(key);
            auto entries = static_cast<std::size_t>(
                std::count_if(from, to, [&](const auto& entry) { return entry.second == consumer; }));
            auto calledSoFar = static_cast<std::size_t>(
                std::count(consumers.begin(), consumers.begin() + static_cast<long>(i), consumer));
            if (entries > calledSoFar) consumer->OnEvent(event);
        }
    }
}

bool CEventDispatcher::IsProduced(int category, int code) const {
    return m_Producers.count(category + code) > 0;
}

void CEventDispatcher::RegisterProducer(int category, int code, CEventProducer* producer) {
    m_Producers.emplace(category + code, producer);
}

void CEventDispatcher::UnregisterProducer(int category, int code, CEventProducer* producer) {
    eraseEntries(m_Producers, category, code, producer);
}

// --- CEventConsumer ---

CEventConsumer::CEventConsumer() = default;

CEventConsumer::~CEventConsumer() {
    UnsubscribeAll();
}

void CEventConsumer::OnEvent(CKvoEvent*) {}

void CEventConsumer::Subscribe(int category, int code) {
    Subscribe(category, code, CEventDispatcher::kDefaultPriority);
}

void CEventConsumer::Subscribe(int category, int code, int priority) {
    CEventDispatcher::GetInstance()->Subscribe(category, code, this, priority);
}

void CEventConsumer::UnsubscribeAll() {
    // After the bus is gone there is nothing to remove, and no new bus is wanted.
    if (instance()) instance()->Unsubscribe(-1, -1, this);
}

// --- CEventProducer ---

CEventProducer::CEventProducer() = default;

CEventProducer::~CEventProducer() {
    UnregisterAll();
}

bool CEventProducer::IsProduced(int category, int code) {
    return CEventDispatcher::GetInstance()->IsProduced(category, code);
}

void CEventProducer::RegisterProducer(int category, int code) {
    CEventDispatcher::GetInstance()->RegisterProducer(category, code, this);
}

void CEventProducer::UnregisterAll() {
    if (instance()) instance()->UnregisterProducer(-1, -1, this);
}

void CEventProducer::Fire(CKvoEvent* event) {
    if (m_bMute) return;
    CEventDispatcher::GetInstance()->Dispatch(event);
}

void CEventProducer::Fire(int category, int code) {
    CKvoEvent event(category, code);
    Fire(&event);
}
