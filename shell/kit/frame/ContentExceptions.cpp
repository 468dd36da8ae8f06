/*
 * Carries the details of a content failure and turns an open failure's reason into text for the
 * user. The base exception stores the content kind and data type and hands its error text to
 * CVXException. The open exception hands on a null text instead and builds its message on request
 * from m_nReason and m_strWhy.
 */
#include "shell/kit/frame/ContentExceptions.h"

CPubContentWndException::CPubContentWndException(int contentKind, int dataType, const char* error)
    : CVXException(0, error, nullptr, nullptr, 0), m_nContentKind(contentKind), m_nDataType(dataType) {}

CPubContentWndException::~CPubContentWndException() = default;

CPubContentOpenException::CPubContentOpenException(int contentKind, int dataType, int reason, std::string why)
    : CPubContentWndException(contentKind, dataType, nullptr), m_nReason(reason), m_strWhy(std::move(why)) {}

CPubContentOpenException::~CPubContentOpenException() = default;

std::string CPubContentOpenException::GetMessage() const {
    const std::string message = MessageForReason(m_nReason);
    // A reason without a message gives an empty string even when m_strWhy is set, so the
    // explanation does not appear alone. With both present, a line break separates them.
    return message.empty() || m_strWhy.empty() ? message : message + "\n" + m_strWhy;
}

std::string CPubContentOpenException::MessageForReason(int reason) {
    switch (reason) {
        case reasonOpen:
            return "Could not open content file.";
        case reasonNotFound:
            return "Could not locate content file on the hard drive or network.";
        case reasonNoPermission:
            return "Could not access content file (you do not have file read permission).";
        case reasonLocked:
            return "Could not access content file (file is locked by another user).";
        case reasonOutOfMemory:
            return "Could not open content file (memory is becoming full, please close some additional tabs "
                   "and try "
                   "again).";
        case reasonDamaged:
            return "Could not open content file (file is damaged).";
        default:
            return std::string();
    }
}
