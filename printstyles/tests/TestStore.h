#pragma once
// Test helpers: a settings object for any section, to write fixtures and read back what a
// settings object stored.
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "platform/reg/Registry.h"

namespace testsupport {

class SectionStore : public CKvoSettings {
public:
    explicit SectionStore(std::string section) : m_section(std::move(section)) {}
    const char* GetSectionKey() override { return m_section.c_str(); }

    // The stored value, or nothing when it is missing.
    std::optional<plat::reg::Value> value(const std::string& name) {
        plat::reg::Key key = CreateSubKey(m_section.c_str());
        plat::reg::Value out;
        if (!key || key.getValue(name, out) != plat::reg::kSuccess) return std::nullopt;
        return out;
    }
    std::vector<std::string> valueNames() {
        std::vector<std::string> names;
        plat::reg::Key key = CreateSubKey(m_section.c_str());
        std::string name;
        for (std::uint32_t i = 0; key && key.enumValue(i, name) == plat::reg::kSuccess; ++i)
            names.push_back(name);
        return names;
    }

private:
    std::string m_section;
};

// A stored value as a test states it: a number (REG_DWORD) or a text (REG_SZ).
using StoredValue = std::variant<int, std::string>;

inline std::optional<StoredValue> decode(const plat::reg::Value& value) {
    if (value.type == plat::reg::kTypeDword && value.data.size() == 4) {
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(value.data[i]);
        return StoredValue(static_cast<int>(number));
    }
    if (value.type == plat::reg::kTypeString) {
        std::string text = value.data;
        if (!text.empty() && text.back() == '\0') text.pop_back();
        return StoredValue(text);
    }
    return std::nullopt;
}

}  // namespace testsupport
