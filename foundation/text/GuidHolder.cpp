/*
 * Builds a GUID from text and makes its lower-case text form on demand.
 */
#include "foundation/text/GuidHolder.h"

#include <cctype>

#include "devkit/VXLogger.h"

CGuid::CGuid(const char* text) {
    if (!GuidFromString(text, m_guid)) {
        m_guid = GUID{};
        VXLogPPWarnF("CGuid: \"%s\" is not a GUID; the nil GUID is used", text != nullptr ? text : "");
    }
}

std::string CGuid::ToString() {
    // No method changes m_guid after construction, so the kept text cannot go stale.
    if (!m_text) {
        char buffer[37];
        GuidToString(m_guid, buffer);
        std::string text(buffer);
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_text = std::move(text);
    }
    return *m_text;
}
