#pragma once
#include <string>

#include "foundation/settings/KvoSettings.h"

// The settings section that carries one window's placement, named by its user.
class CWindowPositions : public CKvoSettings {
public:
    explicit CWindowPositions(std::string section) : m_strSection(std::move(section)) {}
    const char* GetSectionKey() override { return m_strSection.c_str(); }

private:
    std::string m_strSection;
};
