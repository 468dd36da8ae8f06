#pragma once
#include <string>

#include "devkit/VXException.h"

// Why a content window (a transcript, document or image page or one of its views) could not
// show its content. The page that creates the window catches it and records the reason as its
// open-error text.
class CPubContentWndException : public CVXException {
public:
    // The two values identify the content: the kind of its content id and its data type.
    CPubContentWndException(int contentKind, int dataType, const char* error);
    ~CPubContentWndException() override;

    int m_nContentKind;
    int m_nDataType;
};

// The content file could not be opened; the reason (1..6) gives the message.
class CPubContentOpenException : public CPubContentWndException {
public:
    enum Reason {
        reasonOpen = 1,
        reasonNotFound = 2,
        reasonNoPermission = 3,
        reasonLocked = 4,
        reasonOutOfMemory = 5,
        reasonDamaged = 6,
    };
    // `why`, when given, tells the user what is wrong with the file (the viewing layer's words).
    CPubContentOpenException(int contentKind, int dataType, int reason, std::string why = {});
    ~CPubContentOpenException() override;

    // The reason's message, followed by why on a line of its own when known; empty for a reason
    // outside 1..6.
    std::string GetMessage() const;
    static std::string MessageForReason(int reason);

    int m_nReason;
    std::string m_strWhy;
};
