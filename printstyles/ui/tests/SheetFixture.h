#pragma once
// Shared set-up of the page-setup tests: the application, the settings store of the test's
// temporary home, the theme manager with "[No Theme]" from an empty store, and a consumer that
// records the sheets' events.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/events/EventConsumer.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "printstyles/ThemeEvent.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/TxPS.h"
#include "printstyles/WordIndexPS.h"
#include "printstyles/ui/PageSetupNotifier.h"
#include "printstyles/ui/PageSetupSheet.h"

namespace pagesetuptest {

// The user picks an entry of a list.
inline void Pick(plat::ui::Window& page, int id, int index) {
    plat::ui::ListControl(page.control(id)).setCurSel(index);
    page.routeCommand(id, plat::ui::notify::kSelChange);
}

// The user replaces the text of an edit by typing.
inline void TypeInto(plat::ui::Window& page, int id, const std::string& text) {
    plat::ui::Edit edit = page.control(id);
    edit.setSel(0, -1);
    edit.typeText(text);
}

struct Recorded {
    int category;
    int code;
    std::array<std::uint8_t, 6> flags;
    CThemeVX* theme;
    int leftMargin;  // of the full-size transcript setup when the event came
    int borderLeft;
};

class Recorder : public CEventConsumer {
public:
    explicit Recorder(CBasePS* watched) : m_watched(watched) {
        for (int category : CPageSetupNotifier::kCategories) {
            Subscribe(category, CPageSetupNotifier::kCodeApplied);
            Subscribe(category, CPageSetupNotifier::kCodeCancelled);
        }
    }
    void OnEvent(CKvoEvent* event) override {
        auto* theme = dynamic_cast<CThemeEvent*>(event);
        ASSERT_NE(theme, nullptr);
        events.push_back({event->GetCategory(), event->GetCode(), theme->m_aFlags, theme->m_pTheme,
                          m_watched ? m_watched->m_nLeftMargin : 0,
                          m_watched ? m_watched->m_nBorderLeft : 0});
    }
    const char* GetRegistryName() override { return "Recorder"; }
    std::vector<Recorded> events;

private:
    CBasePS* m_watched;
};

class PageSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::ensureApplication();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        manager = CThemeManager::GetThemeMgr(0);
        ASSERT_NE(manager, nullptr);
        theme = manager->GetNoTheme();
        ASSERT_NE(theme, nullptr);
    }
    void TearDown() override {
        CThemeManager::DestroyThemeMgr(false);
        SetKvoSettingsKey("");
    }
    CTxPS& FullSize() const { return static_cast<CTxPS&>(*theme->GetPS(setupkind::kFullSize)); }
    CTxPS& Condensed() const { return static_cast<CTxPS&>(*theme->GetPS(setupkind::kCondensed)); }
    CWordIndexPS& WordIndex() const {
        return static_cast<CWordIndexPS&>(*theme->GetPS(setupkind::kWordIndex));
    }

    // A sheet as the print controller makes it: transcript kinds over the theme, image and
    // document kinds over the transcript setups.
    std::unique_ptr<CTxPageSetupSheet> MakeSheet(int dataType, bool preview = false, bool fixedHdrFtr = true,
                                                 int contentType = 0, plat::ui::Window* parent = nullptr) {
        if (dataType >= 14 && dataType <= 17) {
            CBasePS* setup = theme->GetPS(dataType % 2 == 0 ? setupkind::kFullSize : setupkind::kCondensed);
            std::unique_ptr<CImagePageSetupSheet> sheet;
            if (dataType >= 16)
                sheet = std::make_unique<CVTPageSetupSheet>(parent, theme, dataType, preview, setup, true,
                                                            fixedHdrFtr);
            else
                sheet = std::make_unique<CImagePageSetupSheet>(parent, theme, dataType, preview, setup, true,
                                                               fixedHdrFtr);
            sheet->m_nContentType = contentType;
            return sheet;
        }
        return std::make_unique<CTxPageSetupSheet>(parent, nullptr, dataType, preview, nullptr, true,
                                                   fixedHdrFtr);
    }

    CThemeManager* manager = nullptr;
    CThemeVX* theme = nullptr;
};

}  // namespace pagesetuptest
