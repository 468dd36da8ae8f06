#pragma once
#include <memory>

#include "devkit/KelvraApi.h"

// An audit logger supplied by a host; the holder below owns and deletes it.
class KELVRA_API IAuditLogger {
public:
    virtual ~IAuditLogger() = default;
    virtual void LogAdminEvent() = 0;
    virtual void LogGeneralEvent() = 0;
};

// Process-wide holder of the host's audit logger.
class KELVRA_API CAuditLoggerInstance {
public:
    // Takes ownership and makes it current; a previous logger is deleted before this returns.
    // A null logger is accepted.
    static void Start(IAuditLogger* logger);
    // Deletes the current logger.
    static void Stop();
    static IAuditLogger* Get();
    // Forward to the current logger; nothing happens without one.
    static void LogAdminEvent();
    static void LogGeneralEvent();

    ~CAuditLoggerInstance();
    // A holder owns its logger alone, so holders are not copied.
    CAuditLoggerInstance(const CAuditLoggerInstance&) = delete;
    CAuditLoggerInstance& operator=(const CAuditLoggerInstance&) = delete;

private:
    explicit CAuditLoggerInstance(IAuditLogger* logger);
    void Clear();

    std::unique_ptr<IAuditLogger> m_pLogger;
    static std::shared_ptr<CAuditLoggerInstance> m_pInstance;
};

// Start-up and shut-down of the kit; there is nothing to do for either.
KELVRA_API void InitDevKit();
KELVRA_API void DeInitDevKit();
