#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "importlib/api/ImporaApi.h"

class CPtfData;
class CTXAuxData;
class CThemeVX;

namespace plat::ui {
class Window;
}
namespace uicore {
class IProgress;
}

// One video named in a plain-text transcript and the time its first line starts at.
struct SVideoSyncEntry {
    std::string m_sFileName;
    std::string m_sBaseName;
    std::string m_sStartTime;
    int m_nHours = 0;
    int m_nMinutes = 0;
    int m_nSeconds = 0;
};
// Keyed by video file name.
using VideoSyncMap = std::map<std::string, SVideoSyncEntry>;

// The record of one import input and of the transcript made from it. Copies share the aux
// data and own their own portable data; the first four texts are the wizard's work files and
// never travel with a copy.
class IMPORA_API CTxImportData {
public:
    enum ETxFileTypes : std::int32_t {
        eTxUnknown = -1,
        eTxTvxPackage = 0,
        eTxBinary = 1,
        eTxBundleXml = 2,
        eTxBundlePackage = 3,
        eTxPtf = 4,
        eTxAscii = 5,
        eTxXml = 6,
        eTxTrn = 7,
        eTxPts = 8,
        eTxTvxXml = 9,
        eTxXmlLegal = 10,
        eTxExhibits = 12,
        eTxVideo = 13,
        eTxCaseFile = 14,
        eTxSanction = 15,
        eTxBundleUnpacked = 16,
        eTxWordProcessor = 17,
        eTxRtf = 18,
    };

    // Bits of m_nOptions: what to import or update.
    static constexpr std::uint32_t kReplaceText = 0x1;
    static constexpr std::uint32_t kImportExhibits = 0x2;
    static constexpr std::uint32_t kImportAnnotations = 0x4;
    static constexpr std::uint32_t kAddToAnnotations = 0x8;
    static constexpr std::uint32_t kIsUpdate = 0x10;
    static constexpr std::uint32_t kImportSummary = 0x20;
    static constexpr std::uint32_t kAddToSummary = 0x40;
    static constexpr std::uint32_t kAddToExhibitLinks = 0x80;
    static constexpr std::uint32_t kImportDesignations = 0x100;
    static constexpr std::uint32_t kAddToDesignations = 0x200;

    // The host's answer in m_sError for a transcript its case already holds.
    static constexpr const char* kItemExists = "ADDITEMEXISTS";

    CTxImportData();
    // A default record with the source assigned to it.
    CTxImportData(const CTxImportData& other);
    // Copies everything but the first four texts; the portable data is copied, the aux data shared.
    CTxImportData& operator=(const CTxImportData& other);
    ~CTxImportData();

    // The aux data, created on first use.
    CTXAuxData& GetAuxData();
    // Whether the host's answer says the transcript already exists (the whole text compared).
    bool ItemExists() const;

    std::uint32_t m_nOptions = 0;
    std::string m_sPreparedFile;
    std::string m_sWorkFile1;
    std::string m_sWorkFile2;
    std::string m_sTranscriptGuid;
    std::string m_sInputFile;
    // The file the user chose when the wizard reads a text it converted that file into (a word
    // processor's document); empty when the input is the user's own file.
    std::string m_sUserFile;
    std::string m_sPassword;
    std::string m_sSavedFile;
    std::string m_sFileName;
    std::string m_sTitle;
    std::string m_sError;
    std::string m_sVideoFile;
    // Owned; null unless a reader of portable, XML or Tvx XML input needs it.
    CPtfData* m_pPtfData = nullptr;
    VideoSyncMap m_VideoSync;
    ETxFileTypes m_eType = eTxUnknown;
    int m_nPages = 1;
    int m_nLinesPerPage = 25;
    int m_nFirstPage = 1;
    unsigned char m_bFlag1 = 0;
    unsigned char m_bFlag2 = 0;
    std::map<std::string, std::string> m_Map1;
    std::map<std::string, std::string> m_Map2;
    std::list<std::string> m_Groups;
    unsigned char m_bGroups = 0;
    std::shared_ptr<CTXAuxData> m_pAuxData;
    int m_nReserved = 0;
};

// One line of the import summary.
struct IMPORA_API sMultiSummary {
    std::string m_sTitle;
    std::string m_sPath;
    int m_nFirstPage = 0;
    int m_nPages = 0;
    int m_nLinesPerPage = 0;

    bool operator==(const sMultiSummary& other) const;
};

// What the host implements so that the wizard can report and ask; called on the wizard's
// thread during its modal run. The wizard never deletes it.
class IMPORA_API ITxWizardCallbacks {
public:
    ITxWizardCallbacks() = default;
    ITxWizardCallbacks(const ITxWizardCallbacks&) = default;
    ITxWizardCallbacks& operator=(const ITxWizardCallbacks&) { return *this; }

    // Whether the freshly written update may be applied; false fails the read.
    virtual bool ConfirmUpdate(plat::ui::Window* sheet, const char* path, CTXAuxData* auxData) = 0;
    virtual int ImportFinished(plat::ui::Window* sheet, std::vector<CTxImportData>& records) = 0;
    virtual int UpdateFinished(plat::ui::Window* sheet, std::vector<CTxImportData>& records) = 0;
    // 0 or 1 go on, 2 stay silently, 3 stay with the file-name message.
    virtual int ValidateTranscript(plat::ui::Window* page, CTxImportData& record) = 0;
    virtual int AuxDataReader(plat::ui::Window* sheet, const char* path, const char* password,
                              CTXAuxData& auxData) = 0;
    virtual int EditTheme(plat::ui::Window* page, CThemeVX*& theme) = 0;
    virtual uicore::IProgress* GetProgress() = 0;

protected:
    // Not deleted through this interface.
    ~ITxWizardCallbacks() = default;
};
