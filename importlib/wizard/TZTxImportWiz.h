#pragma once
#include <list>
#include <memory>
#include <string>

#include "bundle/package/ReaderPTZ.h"
#include "importlib/readers/TxStructureParser.h"
#include "importlib/readers/rtf/RtfTextMetrics.h"
#include "importlib/readers/tvx/TzXMLToScxConverter.h"
#include "importlib/wizard/TXImportWizard.h"
#include "platform/convert/Convert.h"
#include "shell/kit/GenericProgress.h"

class CDocToRtf;
class CImportReaderUi;
class CZipTempDir;
class ICharacterCache;
class ICharacterCtlr;

namespace plat::gfx {
class DC;
}

namespace impora {

// Text widths for the RTF layout from the window layer's fonts: a measuring context at 96
// pixels per inch, the system's faces standing for their installed replacements.
class CGfxRtfTextMetrics : public IRtfTextMetrics {
public:
    CGfxRtfTextMetrics();
    ~CGfxRtfTextMetrics() override;
    int TextWidthPixels(const SRtfFontSpec& font, std::string_view text) const override;
    int TwipsPerPixel() const override;

private:
    std::unique_ptr<plat::gfx::DC> m_dc;
};

// The import wizard that reads every input family: its pages, the plain-text reader over the
// text converter, the structure pass over a written transcript and the removal of its
// temporary files. It receives structure entries itself and, in an update, keeps the existing
// ones.
class CTZTxImportWiz : public CTXImportWizard, public CStructureRecipient {
public:
    CTZTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks,
                   const std::shared_ptr<IItemDataGroupDlgFn>& groupDlgFn, ICharacterCache* charCache,
                   ICharacterCtlr* charCtlr, int propsPageOption, const std::string& productName, int mode,
                   int reserved, const std::string& settingsRoot, ICustPropDefCollection* custProps);
    ~CTZTxImportWiz() override;

    // The input, layout, advanced, confirmation, structure (when sections are searched),
    // repaginate, second confirmation, properties and summary pages, in that order.
    void AddPages(std::list<std::string>* initialInputs) override;
    // The pages every variant shows between its input page and its properties page: layout,
    // advanced, confirmation, structure (when sections are searched), repaginate, second
    // confirmation.
    void AddTextPages(bool update);
    std::shared_ptr<CTZWizardPage> GetNextPage(unsigned pageId, bool forward) override;
    virtual void DestroyThemeMgr();
    virtual void CleanupPages();
    int BinderImport(CTxImportData& record) override;
    void CleanupTempFiles() override;
    int ReadBinaryStructure(CTxImportData& record) override;
    int DoTranscriptSaveAndExport() override;
    int FilterAllowableTypes(int type) override { return type == CTxImportData::eTxSanction ? -1 : type; }
    int ReadTranscript(CTxImportData& record, bool keepAuxData) override;
    int ReadXMLTranscript(CTxImportData& record) override;
    int ReadTzXMLTranscript(CTxImportData& record) override;
    int ReadPtfTranscript(CTxImportData& record) override;
    int PrepareTrnTranscript(CTxImportData& record) override;
    int ReadTrnTranscript(CTxImportData& record) override;
    void FixupTrnAnnotationPageNumbers(CTxImportData& record);
    // Places the record's annotations, read with absolute line numbers, on their pages and lines
    // through the line map; an absolute line the map lacks leaves that end as it was.
    void FixupTvxPageNumbers(CTxImportData& record);
    // Extracts a Tvx package into the temporary folder and makes its records: the package, the
    // transcript (annotated text alone, else XML over PTF over text), then one per other file.
    int PrepareTvxTranscript(std::string& path, std::vector<CTxImportData>& records) override;
    // The layout of a package's text transcript: its lines per page (21 to 60, else 25).
    int PreparseTvxAsciiTranscript(const char* path) override;
    // The video synchronisation of the package's videos, written beside the saved transcript
    // from the time labels of their first lines; empty when a video's line is not known.
    std::string ExportTvxVideoXML(CTxImportData& record) override;
    // Saves from the package's own transcript container when it carries one.
    int SaveTranscript(CTxImportData& record) override;
    // Whether a text is in portable transcript format: first line "begin=Head", second "type=ptf".
    static bool IsPtfText(const char* path);
    void OnExamine() override;
    const char* SectionID() override { return "ImportWiz"; }

    // Transcript containers: a plain copy of the container (asking for its password when it
    // needs one), its aux data and layout.
    int ReadBinaryTranscript(CTxImportData& record, bool& notify) override;
    // Warns once about a transcript without electronic signature and clears `notify`.
    void ComplainAboutNoSig(bool& notify) override;
    // Writes the plain copy of the input container into m_strRawTranscript with the password
    // (none: the built-in one is tried); `used` gets the password that opened it.
    virtual bool WritePlainCopy(const char* password, bool& passwordNeeded, std::string& used);
    // The password of containers enciphered without a user password: the setting
    // kBuiltInPasswordKey, by default the one such containers have always had.
    std::string BuiltInPassword();
    static constexpr const char* kBuiltInPasswordKey = "BuiltInTranscriptPassword";

    // Word-processor and RTF files laid out as a text transcript in the temporary folder.
    int PrepareDocTranscript(std::string& path, CTxImportData& record) override;
    // A bundle package copied into a new temporary folder and unpacked; 0, with the reason
    // recorded, when it cannot be copied or fails its check.
    int PreparePtzTranscript(std::string& path, std::vector<CTxImportData>& records) override;
    // The text for a package reader's failure code, with %s for the package.
    static const char* PackageResultText(int result);
    // How LibreOffice is found and run for word-processor files.
    plat::convert::Options m_OfficeOptions;
    // Converts a word-processor file to RTF beside the window events, Cancel stopping it; false,
    // with the reason shown (unless cancelled) and logged, when it was not converted.
    bool ConvertDocument(const std::string& path, const std::string& rtfPath, const std::string& fileName);
    // Cancel during a conversion or a text's reading stops it; otherwise it cancels the wizard.
    void onCancel() override;
    // During a conversion or a reading Enter presses nothing (Cancel, the one button left live,
    // has the keys); Esc still cancels it.
    bool onDialogKey(bool escape) override;
    // During a conversion or a reading the wizard's keys (View ASCII, Help) do nothing: the
    // page that started it is still at work under them.
    bool onKeyDown(int virtualKey) override;
    bool IsConvertingOrReading() const { return m_pConversion != nullptr || m_pReading != nullptr; }
    CDocToRtf* m_pConversion = nullptr;
    // The text reader's window while ReadTranscript's conversion runs. Its progress dialog pumps
    // the window events, and the wizard is disabled, but its window's close and its keys still
    // reach it: they must not end or move the wizard under the page that is reading.
    CImportReaderUi* m_pReading = nullptr;
    std::unique_ptr<CReaderPTZ> m_pReaderPTZ;

    // A Sanction database: its transcript rows written out as a text transcript and read, its
    // video rows made a video XML beside the read transcript.
    int ReadSanctionTranscript(std::vector<CTxImportData>& records) override;
    // The progress dialog of the Sanction extraction: made when none is open; a negative
    // total runs the bar without end.
    void InitProgress(int total, const char* caption, const char* firstLine, const char* secondLine);
    // Steps the bar; a line given replaces the shown one.
    void UpdateProgress(int step, const char* secondLine, const char* firstLine);
    void EndProgress();
    std::unique_ptr<CGenericProgress> m_pProgress;

    int StructureCallBack(int page, int line, int kind, int subkind, const char* text,
                          const char* text2) override;
    int StructureEntryExists(int page, int line, int kind);

    // The shared reader steps; false when the reader is to fail.
    bool ResetOutputPaths();
    bool StampDate(CTXAuxData& aux);
    bool ConfirmUpdate(const std::string& path, CTXAuxData& aux);
    // Resets the aux data and reads a transcript's into it, through the host when it has
    // callbacks; false when it could not be read.
    bool ReadContainerAuxData(const std::string& path, const std::string& password, CTXAuxData& aux);
    // A Tvx package that carries a transcript container: the container's aux data read (its
    // date stamped from the input when it has none) and the unsigned warning given; false when
    // the date cannot be stamped.
    bool ReadPackageContainer();
    // Message 108 with the temporary folder.
    void ShowTempFileError();

    unsigned char m_bTvxTextCopy = 0;
    int m_nPropsPageOption;
    std::shared_ptr<IItemDataGroupDlgFn> m_groupDlgFn;
    ICharacterCache* m_pCharCache;
    ICharacterCtlr* m_pCharCtlr;
    std::string m_strProductName;
    // What the Tvx transcript reader leaves for the video export: absolute line to page and
    // line, the video clips and the exhibits.
    TvxLineMap m_TvxLineMap;
    TvxVideoPointList m_TvxVideoPoints;
    TvxExhibitMap m_TvxExhibits;

private:
    std::unique_ptr<CZipTempDir> m_pZipTempDir;
};

}  // namespace impora
