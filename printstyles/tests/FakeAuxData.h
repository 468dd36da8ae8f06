/*
 * Holds a transcript's theme data in plain public members, so a test can fill them, pass the
 * object on as an IThemeAuxData and then inspect what was written. Most calls just store or return
 * a member; the header and footer lines, the RTF entries and the splash text also keep an index
 * layout, a map or a flag in step.
 */
#pragma once
// A transcript's aux data as far as a theme reads and writes it.
#include <map>

#include "printstyles/ThemeAuxData.h"

namespace testsupport {

struct FakeAuxData : IThemeAuxData {
    struct Rtf {
        std::optional<std::string> text;
        std::optional<std::string> fileName;
    };

    // Not owned: the fake stores the pointer and doesn't delete it.
    CThemeVX* theme = nullptr;
    std::string themeName;
    std::string themeGUID;
    SThemeCompanyTexts company;
    std::array<std::string, 12> hdrFtr;
    std::map<EThemeRtf, Rtf> rtf;
    bool hasSplash = false;
    std::string splash;
    SStationeryRecord stationery;

    void SetTheme(CThemeVX* value) override { theme = value; }
    void SetThemeIdentity(const std::string& name, const std::string& guid) override {
        themeName = name;
        themeGUID = guid;
    }
    SThemeCompanyTexts GetCompanyTexts() const override { return company; }
    void SetCompanyTexts(const SThemeCompanyTexts& texts) override { company = texts; }
    std::array<std::string, 12> GetHdrFtrTexts() const override { return hdrFtr; }
    void SetHdrFtrLine(int line, const std::string& left, const std::string& center,
                       const std::string& right) override {
        hdrFtr[line] = left;
        hdrFtr[4 + line] = center;
        hdrFtr[8 + line] = right;
    }
    std::optional<std::string> GetRtf(EThemeRtf kind) const override {
        const auto found = rtf.find(kind);
        // A kind without an entry and an entry without a text both give nullopt.
        return found == rtf.end() ? std::nullopt : found->second.text;
    }
    std::optional<std::string> GetRtfFileName(EThemeRtf kind) const override {
        const auto found = rtf.find(kind);
        return found == rtf.end() ? std::nullopt : found->second.fileName;
    }
    void LoadRtf(EThemeRtf kind, const std::string& fileName, const std::string& text) override {
        // The text comes first, as in Rtf, although the parameters have it last.
        rtf[kind] = {text, fileName};
    }
    void ClearRtf(EThemeRtf kind) override { rtf.erase(kind); }
    bool HasSplashText() const override { return hasSplash; }
    std::string GetSplashText() const override { return splash; }
    void SetSplashText(const std::string& text) override {
        splash = text;
        hasSplash = !text.empty();
    }
    SStationeryRecord GetStationery() const override { return stationery; }
    void SetStationery(const SStationeryRecord& value) override { stationery = value; }
};

}  // namespace testsupport
