#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "foundation/events/KvoEvent.h"

class CThemeVX;

// An event about a theme's print setups. The page-setup sheets fire it when an edit is applied
// (code 13) or cancelled (code 22), in the category of the setup's kind.
class CThemeEvent : public CKvoEvent {
public:
    // Flag that asks the theme manager to save the header and footer with the setups.
    static constexpr int kSaveHdrFtrFlag = 5;
    // Flag of the page-setup sheet's preview.
    static constexpr int kPreviewFlag = 2;

    CThemeEvent(int category, int code, CThemeVX* theme) : CKvoEvent(category, code), m_pTheme(theme) {}

    std::unique_ptr<CKvoEvent> Clone() const override { return std::make_unique<CThemeEvent>(*this); }

    CThemeVX* m_pTheme;  // not owned
    std::array<std::uint8_t, 6> m_aFlags{};
};

// An event of the print preview about a page setup; it carries a pointer the theme manager
// does not read.
class CPageSetupEvent : public CKvoEvent {
public:
    CPageSetupEvent(int category, int code, void* data) : CKvoEvent(category, code), m_pData(data) {}

    std::unique_ptr<CKvoEvent> Clone() const override { return std::make_unique<CPageSetupEvent>(*this); }

    void* m_pData;  // not owned
};
