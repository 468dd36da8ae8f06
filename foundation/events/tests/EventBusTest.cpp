/*
 * Exercises the event bus through real consumers and producers, checking who is called and in what
 * order. Listeners append "name:key" to one global log, which the tests compare with the expected
 * sequence. The fixture empties that log before a test and destroys the dispatcher after it, so no
 * subscription or active level carries over into the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/events/EventDispatcher.h"

namespace {

std::vector<std::string> g_calls;

class Listener : public CEventConsumer {
public:
    explicit Listener(std::string name) : m_name(std::move(name)) {}
    void OnEvent(CKvoEvent* event) override {
        // Logged before the hook runs, so events the hook fires appear after this entry.
        g_calls.push_back(m_name + ":" + std::to_string(event->GetKey()));
        if (onEvent) onEvent(event);
    }
    const char* GetRegistryName() override { return m_name.c_str(); }
    std::function<void(CKvoEvent*)> onEvent;

private:
    std::string m_name;
};

class Source : public CEventProducer {
public:
    const char* GetRegistryName() override { return "Source"; }
};

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    // Runs once the test body's locals are gone, so their destructors have already removed their
    // entries.
    void TearDown() override { CEventDispatcher::DestroyInstance(); }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(EventBusTest, DeliversLevelByLevelInSubscriptionOrder) {
    Listener late("late"), early("early"), first("first"), second("second"), low("low"), high("high");
    late.Subscribe(25000, 21, 5);
    early.Subscribe(25000, 21, 2);
    first.Subscribe(25000, 21);  // default priority 5, after "late"
    second.Subscribe(25000, 21, 5);
    high.Subscribe(25000, 21, 12);  // acts as 9
    low.Subscribe(25000, 21, -3);   // acts as 0
    Source source;
    source.Fire(25000, 21);
    EXPECT_EQ(g_calls,
              (Calls{"low:25021", "early:25021", "late:25021", "first:25021", "second:25021", "high:25021"}));
}

TEST_F(EventBusTest, KeysAreCategoryPlusCode) {
    Listener listener("l");
    listener.Subscribe(9400, 37);
    Source source;
    // 9437 + 0 equals 9400 + 37, so the listener is called although the category differs.
    source.Fire(9437, 0);  // shares the key: the convention keeps such pairs out of use
    source.Fire(9400, 38);
    source.Fire(1, 1);  // no subscriber: nothing happens
    EXPECT_EQ(g_calls, (Calls{"l:9437"}));
}

TEST_F(EventBusTest, MuteDeafAndDoubleSubscriptions) {
    Listener twice("twice"), deaf("deaf");
    twice.Subscribe(100, 1);
    // Adds a second entry rather than replacing the first; Dispatch calls the consumer once per
    // entry.
    twice.Subscribe(100, 1);
    deaf.Subscribe(100, 1);
    deaf.m_bDeaf = 1;
    Source source;
    source.m_bMute = 1;
    source.Fire(100, 1);
    EXPECT_TRUE(g_calls.empty());
    source.m_bMute = 0;
    source.Fire(100, 1);
    EXPECT_EQ(g_calls, (Calls{"twice:101", "twice:101"}));
    // Removes both entries at once. The deaf listener is still subscribed, yet the last Fire
    // leaves the log empty because delivery skips it.
    twice.UnsubscribeAll();
    g_calls.clear();
    source.Fire(100, 1);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventBusTest, ReentrancyRules) {
    Source source;
    // Held by pointer so that a handler can destroy it in mid-delivery.
    auto victim = std::make_unique<Listener>("victim");
    Listener killer("killer"), nested("nested"), joinsLater("joinsLater"), joinsNow("joinsNow"),
        other("other");
    // Its key, 501, is never fired; it only puts level 7 into the list Dispatch copies at the
    // start. Without it joinsLater would be missed.
    other.Subscribe(500, 1, 7);  // level 7 is active before the delivery starts
    killer.Subscribe(200, 1, 3);
    victim->Subscribe(200, 1, 3);
    nested.Subscribe(300, 1, 1);
    killer.onEvent = [&](CKvoEvent* event) {
        if (event->GetKey() != 201) return;
        // Dispatch has already collected this pointer, but its destructor removes the
        // subscription, so the recount finds no entry and the pointer is not used.
        victim.reset();                   // destroyed before its turn: not called
        joinsLater.Subscribe(200, 1, 7);  // a level still to come: called
        joinsNow.Subscribe(200, 1, 3);    // the level being visited: not called
        source.Fire(300, 1);              // delivered completely, at once
    };
    source.Fire(200, 1);
    EXPECT_EQ(g_calls, (Calls{"killer:201", "nested:301", "joinsLater:201"}));

    // A level that becomes active during a delivery is not visited by it.
    g_calls.clear();
    Listener newLevel("newLevel");
    // Replaces the first handler, so this round destroys and fires nothing. The levels copied at
    // the start are 1, 3 and 7, so 8 comes too late, while joinsNow is now called because its
    // entry predates the delivery.
    killer.onEvent = [&](CKvoEvent*) { newLevel.Subscribe(200, 1, 8); };
    source.Fire(200, 1);
    EXPECT_EQ(g_calls, (Calls{"killer:201", "joinsNow:201", "joinsLater:201"}));
}

TEST_F(EventBusTest, ProducersAndDestructionRemoveEntries) {
    {
        Source source;
        EXPECT_FALSE(source.IsProduced(25000, 22));
        source.RegisterProducer(25000, 22);
        EXPECT_TRUE(source.IsProduced(25000, 22));
    }
    // Registrations live in the shared dispatcher, so another producer can see that the first
    // one's destructor removed its own.
    Source other;
    EXPECT_FALSE(other.IsProduced(25000, 22));
    {
        Listener gone("gone");
        gone.Subscribe(25000, 22);
    }
    other.Fire(25000, 22);
    EXPECT_TRUE(g_calls.empty());

    CKvoEvent event(25000, 18);
    // 400 characters are cut to 259, leaving one of the 260 bytes for the terminator.
    event.SetText(std::string(400, 'x').c_str());
    EXPECT_EQ(std::string(event.GetText()).size(), 259u);
    std::unique_ptr<CKvoEvent> copy = event.Clone();
    EXPECT_EQ(copy->GetKey(), 25018);
    EXPECT_EQ(copy->m_bFlag, 1);
    EXPECT_STREQ(copy->GetText(), event.GetText());
}
