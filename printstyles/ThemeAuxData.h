#pragma once
#include <array>
#include <optional>
#include <string>

#include "printstyles/Stationery.h"

class CThemeVX;

// The company texts that a transcript carries and a theme keeps.
struct SThemeCompanyTexts {
    std::string name;
    std::string email;
    std::string fax;
    std::string phone;
    std::string homePage;
    std::string schedulingPage;
};

// The RTF texts that a transcript carries and a theme keeps.
enum class EThemeRtf { CoverPage, EmailText, ErrataSheet, WitnessCertificate };

// What a theme reads from and writes into a transcript's auxiliary data. The transcript's aux
// data implements it, so the print styles do not depend on the transcript format.
class IThemeAuxData {
public:
    virtual ~IThemeAuxData() = default;

    // The theme the transcript prints with (not owned) and the identity the transcript stores.
    virtual void SetTheme(CThemeVX* theme) = 0;
    virtual void SetThemeIdentity(const std::string& name, const std::string& guid) = 0;

    virtual SThemeCompanyTexts GetCompanyTexts() const = 0;
    virtual void SetCompanyTexts(const SThemeCompanyTexts& texts) = 0;

    // The twelve header and footer texts: entries 0-3 left, 4-7 center, 8-11 right, each
    // column from the top header line to the second footer line.
    virtual std::array<std::string, 12> GetHdrFtrTexts() const = 0;
    virtual void SetHdrFtrLine(int line, const std::string& left, const std::string& center,
                               const std::string& right) = 0;

    // An RTF text and its file name; nothing when the transcript has none.
    virtual std::optional<std::string> GetRtf(EThemeRtf kind) const = 0;
    virtual std::optional<std::string> GetRtfFileName(EThemeRtf kind) const = 0;
    // Takes an RTF text with the file it came from (the aux data prepares it for display).
    virtual void LoadRtf(EThemeRtf kind, const std::string& fileName, const std::string& rtf) = 0;
    virtual void ClearRtf(EThemeRtf kind) = 0;

    virtual bool HasSplashText() const = 0;
    virtual std::string GetSplashText() const = 0;
    virtual void SetSplashText(const std::string& text) = 0;

    virtual SStationeryRecord GetStationery() const = 0;
    // A record of type -1 removes the transcript's stationery.
    virtual void SetStationery(const SStationeryRecord& stationery) = 0;
};
