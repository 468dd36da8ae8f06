/*
 * Checks that the process-wide audit logger hands events to the object given to Start and deletes
 * that object on Stop or on a second Start. A fake logger counts the calls in a struct owned by
 * the test, so the results can still be read once the fake is gone. The logger in use is static
 * state, so each test ends it with Stop and leaves none for the next.
 */
#include <gtest/gtest.h>

#include "devkit/AuditLogger.h"

namespace {

struct Counts {
    int admin = 0;
    int general = 0;
    bool deleted = false;
};

class FakeAuditLogger : public IAuditLogger {
public:
    explicit FakeAuditLogger(Counts& counts) : m_counts(counts) {}
    ~FakeAuditLogger() override { m_counts.deleted = true; }
    void LogAdminEvent() override { ++m_counts.admin; }
    void LogGeneralEvent() override { ++m_counts.general; }

private:
    Counts& m_counts;
};

TEST(AuditLogger, ForwardsEventsOnlyWhileStarted) {
    Counts counts;
    CAuditLoggerInstance::LogAdminEvent();
    EXPECT_EQ(CAuditLoggerInstance::Get(), nullptr);

    auto* logger = new FakeAuditLogger(counts);
    CAuditLoggerInstance::Start(logger);
    EXPECT_EQ(CAuditLoggerInstance::Get(), logger);
    CAuditLoggerInstance::LogAdminEvent();
    CAuditLoggerInstance::LogGeneralEvent();
    CAuditLoggerInstance::LogGeneralEvent();
    EXPECT_EQ(counts.admin, 1);
    EXPECT_EQ(counts.general, 2);

    CAuditLoggerInstance::Stop();
    EXPECT_TRUE(counts.deleted);
    EXPECT_EQ(CAuditLoggerInstance::Get(), nullptr);
    // The fake is already deleted, so this call would touch freed memory if Stop had kept the old
    // pointer.
    CAuditLoggerInstance::LogGeneralEvent();
}

TEST(AuditLogger, SecondStartDeletesTheFirstBeforeReturning) {
    Counts first, second;
    CAuditLoggerInstance::Start(new FakeAuditLogger(first));
    CAuditLoggerInstance::Start(new FakeAuditLogger(second));
    EXPECT_TRUE(first.deleted);
    EXPECT_FALSE(second.deleted);
    CAuditLoggerInstance::LogAdminEvent();
    EXPECT_EQ(first.admin, 0);
    EXPECT_EQ(second.admin, 1);
    CAuditLoggerInstance::Stop();
    EXPECT_TRUE(second.deleted);
}

TEST(AuditLogger, StartWithNullForwardsNothing) {
    CAuditLoggerInstance::Start(nullptr);
    EXPECT_EQ(CAuditLoggerInstance::Get(), nullptr);
    CAuditLoggerInstance::LogAdminEvent();
    CAuditLoggerInstance::LogGeneralEvent();
    CAuditLoggerInstance::Stop();
    InitDevKit();
    DeInitDevKit();
}

}  // namespace
