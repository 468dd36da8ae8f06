#pragma once
#include <optional>
#include <string>

#include "foundation/text/GuidText.h"

// Holds one GUID and hands out its text form: 36 lower-case hexadecimal digits in groups of
// 8-4-4-4-12, without braces. The text is made on the first ToString and kept.
class CGuid {
public:
    explicit CGuid(const GUID& guid) : m_guid(guid) {}
    // A text that does not parse as a GUID gives the nil GUID and a warning in the log.
    explicit CGuid(const char* text);
    virtual ~CGuid() = default;

    std::string ToString();

    const GUID& GetGuid() const { return m_guid; }
    // Whether the text form has been made (for tests).
    bool HasCachedText() const { return m_text.has_value(); }

private:
    GUID m_guid;
    std::optional<std::string> m_text;
};
