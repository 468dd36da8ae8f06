/*
 * Keeps one process-wide holder that owns the host's logger and forwards events to it through Get,
 * which returns null before Start, after Stop or when Start was given null.
 */
#include "devkit/AuditLogger.h"

std::shared_ptr<CAuditLoggerInstance> CAuditLoggerInstance::m_pInstance;

CAuditLoggerInstance::CAuditLoggerInstance(IAuditLogger* logger) : m_pLogger(logger) {}

CAuditLoggerInstance::~CAuditLoggerInstance() {
    Clear();
}

void CAuditLoggerInstance::Clear() {
    m_pLogger.reset();
}

// The new holder is made first; replacing the old one deletes its logger before returning.
void CAuditLoggerInstance::Start(IAuditLogger* logger) {
    // The constructor is private, so std::make_shared could not call it.
    m_pInstance = std::shared_ptr<CAuditLoggerInstance>(new CAuditLoggerInstance(logger));
}

void CAuditLoggerInstance::Stop() {
    m_pInstance.reset();
}

IAuditLogger* CAuditLoggerInstance::Get() {
    // The pointer is only borrowed; the next Start or Stop deletes its target.
    return m_pInstance ? m_pInstance->m_pLogger.get() : nullptr;
}

void CAuditLoggerInstance::LogAdminEvent() {
    if (IAuditLogger* logger = Get()) logger->LogAdminEvent();
}

void CAuditLoggerInstance::LogGeneralEvent() {
    if (IAuditLogger* logger = Get()) logger->LogGeneralEvent();
}

void InitDevKit() {}

void DeInitDevKit() {}
