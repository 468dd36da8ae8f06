#pragma once

#include "devkit/KelvraApi.h"

// Base of the exceptions that catch sites hand to ReportMFCException/LogMFCException.
// Such exceptions live on the heap and are thrown as pointers; Delete() frees one when it
// was created with auto-delete on.
class KELVRA_API CException {
public:
    explicit CException(bool autoDelete = true);
    virtual ~CException();

    // Copies the message into the buffer (cut to fit) and returns true; false with an empty
    // buffer when there is none. The help context is left alone.
    virtual bool GetErrorMessage(char* buffer, unsigned size, unsigned* helpContext = nullptr) const;
    // Shows the message (or "An unspecified error occurred.") in a message box; returns the answer.
    virtual int ReportError(unsigned type = 0, unsigned messageId = 0);
    void Delete();

protected:
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;

private:
    bool m_autoDelete;
};
