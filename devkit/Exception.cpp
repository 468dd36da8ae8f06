/*
 * Supplies the default behaviour of the exception base: no message of its own, and a report that
 * shows a fixed text when GetErrorMessage returns false.
 */
#include "devkit/Exception.h"

#include "platform/msgbox/MessageBox.h"

namespace {
const unsigned kMessageBufferSize = 2048;
}

CException::CException(bool autoDelete) : m_autoDelete(autoDelete) {}

CException::~CException() = default;

bool CException::GetErrorMessage(char* buffer, unsigned size, unsigned*) const {
    if (buffer && size > 0) buffer[0] = '\0';
    return false;
}

int CException::ReportError(unsigned type, unsigned) {
    char message[kMessageBufferSize];
    if (GetErrorMessage(message, sizeof message)) return plat::msgbox::show(message, std::string(), type);
    return plat::msgbox::show("An unspecified error occurred.", std::string(), type);
}

void CException::Delete() {
    // The object may be gone afterwards, so callers must not use it again.
    if (m_autoDelete) delete this;
}
