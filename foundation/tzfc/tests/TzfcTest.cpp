/*
 * Checks the TZFC base classes: string formatting, exceptions, locks, the registry key wrapper and
 * the identifier block. The lock tests use real second threads, because ownership is per thread
 * and a single thread could not see a refusal. Their flags start with the value that would fail
 * the test, so a step that never ran is noticed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "foundation/tzfc/TzfcException.h"
#include "foundation/tzfc/TzfcIdent.h"
#include "foundation/tzfc/TzfcRegKey.h"
#include "foundation/tzfc/TzfcString.h"
#include "foundation/tzfc/TzfcSync.h"
#include "platform/sys/LastError.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace TZFC;

TEST(TzfcString, FormatMatchesTheCFormatter) {
    struct Case {
        LString result;
        std::string expected;
    };
    // A null text must come out as "(null)" rather than crash.
    const char* volatile nullText = nullptr;  // hidden from the compiler's format check
    // 2e301 printed with two decimals takes 302 digits, a point and 2 more digits, 305 characters,
    // so 400 bytes are enough.
    char big[400];
    std::snprintf(big, sizeof big, "%.2f", 2e301);
    // The rows cover width, precision, arguments taken by '*', 64-bit numbers and a result of 5000
    // characters, which shows that length is not bound to a small buffer.
    const Case cases[] = {
        {LString().Format("%5.2f", 3.14159), " 3.14"},
        {LString().Format("%s", nullText), "(null)"},
        {LString().Format("%.2f", 2e301), big},
        {LString().Format("%d-%05u-%x-%c-%%", -42, 7u, 255u, 'z'), "-42-00007-ff-z-%"},
        {LString().Format("%-8s|%*d|%.*s", "ab", 6, 12, 3, "abcdef"), "ab      |    12|abc"},
        {LString().Format("%lld", 1234567890123LL), "1234567890123"},
        {LString().Format("%e", 1.5), "1.500000e+00"},
        {LString().Format("%s", std::string(5000, 'x').c_str()), std::string(5000, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected);
}

TEST(TzfcString, DiffersAndFormatShort) {
    EXPECT_FALSE(LString().Differs(""));
    EXPECT_TRUE(LString("a").Differs(""));
    EXPECT_FALSE(LString("abc").Differs("abc"));
    EXPECT_TRUE(LString("abc").Differs("abcd"));

    char buffer[64];
    // 5 characters of "/tmp/", 5 of "vxtmp" and 4 of "beef" make 14.
    EXPECT_EQ(FormatShort(buffer, "%svxtmp%x", "/tmp/", 0xbeefu), 14);
    EXPECT_STREQ(buffer, "/tmp/vxtmpbeef");
    // 64 characters need 65 bytes with the terminator, one more than the buffer has.
    EXPECT_EQ(FormatShort(buffer, "%s", std::string(64, 'x').c_str()), -1);
    EXPECT_STREQ(buffer, "");
}

TEST(TzfcException, Win32ExceptionTakesTheLastError) {
    plat::sys::setLastError(2);
    LWin32Exception plain;
    EXPECT_EQ(plain.GetCode(), 2u);
    EXPECT_EQ(plain.What(), plat::sys::errorText(2));
    EXPECT_FALSE(plain.What().empty());
    // Set afresh, so the second exception does not depend on what the calls above left as the last
    // error.
    plat::sys::setLastError(2);
    LWin32Exception prefixed("X");
    EXPECT_EQ(prefixed.What().substr(0, 3), "X: ");
    EXPECT_TRUE(LException().What().empty());
}

TEST(TzfcSync, TimedMutexIsReentrantAndThrowsOnTimeOut) {
    LTimedMutex mutex;
    // A limit of 0 makes a broken lock throw here instead of hanging the test.
    mutex.Lock(0);
    mutex.Lock(0);  // the owner may lock again
    // Joining before returning keeps the steps in order and lets the plain bools be shared without
    // a race.
    auto fromOtherThread = [&](auto action) {
        std::thread other(action);
        other.join();
    };
    bool threw = false, tried = true;
    fromOtherThread([&] {
        try {
            mutex.Lock(0);
        } catch (const LTimedMutex::Exception&) {
            threw = true;
        }
        tried = mutex.TryLock();
        mutex.Unlock();  // not the owner: does nothing
    });
    EXPECT_TRUE(threw);
    EXPECT_FALSE(tried);

    // Undoes one of the two locks, so the other thread must still be refused.
    mutex.Unlock();
    fromOtherThread([&] { tried = mutex.TryLock(); });
    EXPECT_FALSE(tried);  // still held once
    mutex.Unlock();
    fromOtherThread([&] {
        tried = mutex.TryLock();
        // Only the thread that took the lock can give it back.
        if (tried) mutex.Unlock();
    });
    EXPECT_TRUE(tried);
}

namespace {

// True while the thread `tid` of this process sleeps in the kernel, as one waiting for a lock
// does (one that runs or only waits for a processor is 'R').
bool threadSleeps(pid_t tid) {
    const std::string stat = testsupport::readFile("/proc/self/task/" + std::to_string(tid) + "/stat");
    // The line reads like "12 (name) S 1 ...", and the name itself may hold parentheses or blanks,
    // so the last ')' is the one that ends it.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

}  // namespace

TEST(TzfcSync, BuildMutexKeepsBuildsApart) {
    // The second build asks for the lock only once the first holds it, and the first looks until
    // the second is inside or asleep waiting: without the lock the two surely meet, whatever the
    // machine's speed.
    std::atomic<bool> firstInside{false}, secondAsking{false}, secondInside{false};
    std::atomic<pid_t> secondThread{0};
    // Starts as true, so the test fails if the first thread never records its finding.
    bool secondGotInEarly = true;
    std::thread first([&] {
        LBuildMutexGuard guard(true);
        firstInside = true;
        testsupport::waitUntil([&] { return secondAsking.load(); });
        EXPECT_TRUE(testsupport::waitUntil([&] { return secondInside || threadSleeps(secondThread); }));
        // Read while the guard still holds the lock; after this scope the second build may rightly
        // enter.
        secondGotInEarly = secondInside;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return firstInside.load(); }));
    std::thread second([&] {
        // Stored before secondAsking is raised, so the first thread finds a valid thread id once
        // it sees the flag.
        secondThread = ::gettid();
        secondAsking = true;
        LBuildMutexGuard guard(true);
        secondInside = true;
    });
    first.join();
    second.join();
    EXPECT_FALSE(secondGotInEarly);
    EXPECT_TRUE(secondInside);  // once the first build left

    LMutex section;
    section.Lock();
    bool free = true;
    // Tried from another thread because the lock is re-entrant and its owner would succeed.
    std::thread([&] { free = section.TryLock(); }).join();
    EXPECT_FALSE(free);
    section.Unlock();
}

TEST(TzfcRegKey, ReadsNumbersAndCreatesTheMissingKey) {
    {
        LRegKey key(plat::reg::Hive::CurrentUser, "Software\\Doc\\Switches", true, false, true);
        EXPECT_EQ(key.ReadDWord("Strict", 4), 4u);  // the key is made, empty
    }
    // Opened through the platform layer, to prove that the scope above really created the key.
    plat::reg::Key made;
    ASSERT_EQ(plat::reg::Key::root(plat::reg::Hive::CurrentUser)
                  .open("Software\\Doc\\Switches", plat::reg::kAllAccess, made),
              plat::reg::kSuccess);
    made.setDword("Strict", 1);
    made.setString("Text", "1");
    LRegKey key(plat::reg::Hive::CurrentUser, "Software\\Doc\\Switches", false, false, true);
    EXPECT_EQ(key.ReadDWord("Strict", 4), 1u);
    // "Text" holds the string "1", not a number, so the default comes back.
    EXPECT_EQ(key.ReadDWord("Text", 4), 4u);
    EXPECT_FALSE(key.Close());  // not kept open: already closed
    EXPECT_TRUE(key.Open(false, true));
    EXPECT_TRUE(key.Close());
}

TEST(TzfcIdent, OwnsItsBlockAndEncodesIt) {
    LIdent ident;
    EXPECT_EQ(ident.GetLength(), 0);
    EXPECT_EQ(ident.ToBase32(), "");
    const unsigned char bytes[5] = {0, 0, 0, 0, 0};
    ident.Assign(bytes, 5);
    EXPECT_EQ(ident.GetLength(), 5);
    // 5 bytes are 40 bits, which give 8 characters of 5 bits each, shown in groups of four; zero
    // bits encode as 'A'.
    EXPECT_EQ(ident.ToBase32(), "AAAA-AAAA");
    // Assigning no bytes leaves no block behind.
    ident.Assign(bytes, 0);
    EXPECT_EQ(ident.GetData(), nullptr);
    ident.Allocate(3);
    EXPECT_EQ(ident.GetLength(), 3);
    ident.Free();
    EXPECT_EQ(ident.GetLength(), 0);
}
