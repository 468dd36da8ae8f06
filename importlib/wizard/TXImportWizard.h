#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "importlib/api/PtfData.h"
#include "importlib/api/TxImportData.h"
#include "importlib/readers/ProgressPhases.h"
#include "importlib/wizard/WizardOptions.h"
#include "platform/ui/Controls.h"
#include "wizardlib/framework/TZWizard.h"

class CThemeManager;
class CThemeVX;
class CTxImportLocale;
struct SRepaginationOptions;
class ICustPropDefCollection;
class IItemDataGroupDlgFn;

namespace plat::ui {
class ControlAnchors;
}

namespace impora {

class CTXWizPage;

// Controls and commands the sheet adds to its button row.
constexpr int kIdViewAscii = 1019;
constexpr int kIdGroups = 1503;
constexpr int kCmdViewAscii = 40052;
constexpr int kAccelTable = 385;
// Posted to the sheet with a button's id in wParam: its command is sent once the running
// handler has returned, also when the button is hidden.
constexpr int kMsgPressButton = 0x0400 + 0x3000;

// The settings root a wizard uses when its host names none.
inline constexpr const char* kDefaultImportSettingsRoot = "SOFTWARE\\Tessaly\\Orvik Tessaly";
// Files above this size open in the viewer for large texts.
constexpr long long kLargeTextBytes = 57000;

// The base of every transcript import wizard: a wizard sheet holding the inputs (one record
// each), the state one read shares between the pages and the readers, the options, the host's
// callbacks and the buttons every page shows. The per-format readers are hooks that fail here;
// the main wizard supplies them.
class CTXImportWizard : public CTZWizardSheet, public CKvoSettings {
public:
    // mode 1 import, 2 update; reserved is not used; callbacks and custProps may be null. An
    // empty settings root selects kDefaultImportSettingsRoot; either way it becomes the
    // library's settings root and stays so after the wizard is gone.
    CTXImportWizard(plat::ui::Window* parent, const std::shared_ptr<IItemDataGroupDlgFn>& groupDlgFn,
                    int mode, int reserved, ITxWizardCallbacks* callbacks, const std::string& settingsRoot,
                    ICustPropDefCollection* custProps);
    ~CTXImportWizard() override;

    const char* GetSectionKey() override { return SectionID(); }
    virtual const char* SectionID() { return "ImportWiz"; }

    // Rebuilds the pages and makes the sheet modeless (the text is not used).
    virtual bool Create(const char* unused);
    virtual void ComplainAboutNoSig(bool& notify);
    virtual CThemeManager* GetThemeMgr();
    virtual int BinderImport(CTxImportData& record);
    virtual void CleanupTempFiles();
    virtual int ReadOneTranscript(CTxImportData& record, bool& notify, bool save);
    virtual int PrepareDocTranscript(std::string& path, CTxImportData& record);
    virtual int PrepareTrnTranscript(CTxImportData& record);
    virtual int PrepareTvxTranscript(std::string& path, std::vector<CTxImportData>& records);
    virtual int PreparePtzTranscript(std::string& path, std::vector<CTxImportData>& records);
    virtual int PreparseTvxAsciiTranscript(const char* path);
    virtual int ReadBinaryStructure(CTxImportData& record);
    virtual int DoTranscriptSaveAndExport();
    virtual int SaveTranscript(CTxImportData& record);
    // Rewrites the read transcript into a new temporary one ("~txr") by the repagination
    // options; 1 when it was written.
    virtual int Repaginate();
    // The repagination block of the options.
    static SRepaginationOptions RepaginationOptions(const CWizardOptions& options);
    virtual std::string PasswordForAuxData(CTxImportData& record);
    // Told by the container reader that an input needed a password; nothing here.
    virtual void WarnPasswordsNotPermitted() {}
    // Told by the container reader where the plain copy of an input lies; nothing here.
    virtual void SetSaveFile(const std::string& path, CTxImportData& record) {
        (void)path;
        (void)record;
    }
    // The folder a save page proposes; none here.
    virtual std::string GetSaveDir() { return {}; }
    virtual void SetImportTheme(CThemeVX* theme) { m_pImportTheme = theme; }
    virtual CThemeVX* GetImportTheme();
    virtual int FilterAllowableTypes(int type) { return type; }
    virtual int ReadBinaryTranscript(CTxImportData& record, bool& notify);
    virtual int ReadSanctionTranscript(std::vector<CTxImportData>& records);
    virtual int ReadPtfTranscript(CTxImportData& record);
    virtual int ReadXMLTranscript(CTxImportData& record);
    virtual int ReadTrnTranscript(CTxImportData& record);
    virtual int ReadTzXMLTranscript(CTxImportData& record);
    // The video XML exported beside the saved transcript of a ".pts" input, or empty.
    virtual std::string ExportPtsVideoXML(CTxImportData& record);
    virtual std::string ExportTvxVideoXML(CTxImportData& record);
    virtual int ReadTranscript(CTxImportData& record, bool keepAuxData);
    virtual void SetWorkDone(unsigned long done);
    // Reads a transcript's aux data through the library's session manager; 0 when it cannot
    // be opened.
    virtual int ReadAuxData(const char* path, const char* password, CTXAuxData& aux);
    // Adds the current input's summary line; answers whether a line was added.
    virtual bool AddMultiSummaryEntry(CTxImportData& record);
    virtual void OnBnClickedGroups();
    virtual void OnExamine();
    virtual const char* ProducerName() { return "ImportWiz"; }

    std::vector<CTxImportData>& GetImportData() { return m_ImportData; }
    std::vector<sMultiSummary>& GetMultiSummary() { return m_MultiSummary; }
    bool AddMultiSummaryEntry();
    void NoteRepaginatedSave(CTxImportData& record);
    // Removes the summary line the last read added, when it added one; nothing otherwise.
    void RemoveMultiSummaryEntry();
    // Going back from a page after the read: asks whether to discard it; on Yes the read file is
    // deleted and the summary line it added (if any) removed. False when the user says No.
    bool ConfirmDiscardRead();
    void ClearMultiSummary();
    std::vector<std::string>& GetFileErrors() { return m_FileErrors; }
    void ClearErrorFiles() { m_FileErrors.clear(); }
    void AddTranscriptPassword(const char* password) { m_Passwords.emplace_back(password ? password : ""); }
    std::string GetTranscriptPassword(int index) const;
    void ClearPasswords() { m_Passwords.clear(); }
    int GetImportFileType() const { return m_nImportFileType; }
    void SetFileType(int type) { m_nImportFileType = type; }
    void SetStructure(bool on) { m_bStructure = on ? 1 : 0; }
    int GetReason() const { return m_nReason; }
    ITxWizardCallbacks* Callbacks() const { return m_pCallbacks; }
    CWizardOptions& Options();
    // Reads the text at `path` through a fresh pre-parser (DOS line ends as the "AssumeDosASCII"
    // setting says) and analyses its layout into the options (leading unnumbered pages, numbering
    // from the first numbered page, page numbers), with the last numbered page reset to the
    // largest and line numbers not applied. False, with the error shown, when the text cannot be
    // opened or analysed. `doubt` (when given) gets what the analysis could not read with
    // confidence, empty when nothing.
    bool AnalyseTextLayout(const std::string& path, int& firstPage, int& secondPage, int& linesPerPage,
                           std::string* doubt = nullptr);
    void SetCmdFile(const char* path) { m_strCmdFile = path ? path : ""; }
    void SetXmlVideoFile(const char* path) { m_strXmlVideoFile = path ? path : ""; }
    // The copy of the XML video file in the temporary folder under a new GUID name; null when
    // there is no such file.
    const char* GetXmlVideoFile();
    void SetSyncingTxInfo(const std::string& key, const std::string& name);
    void GetSyncingTxInfo(std::string& key, std::string& name) const;
    static bool GetTempFileNameA(const char* prefix, std::string& out);
    // The type of an input after this wizard's filter.
    int TxFileType(const char* path);
    static bool CanImportWithOthers(const std::string& extension);
    // Shows a text file in the user's viewer: the settings "LargeTextViewer" (above
    // kLargeTextBytes) and "TextViewer" name programs tried first, each given the path as its
    // one argument; the desktop's opener comes last. The error of the last failure is shown
    // when none starts.
    bool OpenTextFile(const char* path);
    void SetGroups();
    void AddPage(const std::shared_ptr<CTXWizPage>& page);
    std::shared_ptr<CTXWizPage> FindPage(int pageType) const;
    CTXWizPage* CurrentPage() const;
    // The Groups button; invalid when none was made.
    plat::ui::Control GroupsButton() const { return control(kIdGroups); }
    plat::ui::Control GetExamine() const { return control(kIdViewAscii); }
    void SkipIntro();
    bool CanDrop();
    // Translates a key with its modifiers (res::kAccel* bits) through the sheet's accelerator
    // table and sends the command; false when the table has no such key.
    bool TranslateAccelerator(int virtualKey, unsigned modifiers);
    void OnViewASCII();
    // The help of the active page, or the application's topic (0, 3) when none is active.
    void OnHelpInfo();
    int GetMode() const { return m_nMode; }

    std::string m_strCmdFile;
    std::vector<CTxImportData> m_ImportData;
    // The inputs of the last run that the host refused because its case holds their transcript
    // already: "Again" offers them on the input page, so that they can be imported under
    // another title.
    std::vector<std::string> m_RetryInputs;
    CWizardOptions m_Options;
    std::map<int, std::shared_ptr<CTXWizPage>> m_Pages;
    CThemeVX* m_pImportTheme = nullptr;
    std::vector<std::string> m_Passwords;
    int m_nMode;
    std::string m_strInputFile;
    int m_bBinaryInput = 0;
    int m_bPtfInput = 0;
    int m_bXmlInput = 0;
    std::vector<std::string> m_FileErrors;
    int m_nReason = -1;
    int m_bKeepLog = 0;
    std::string m_strLogFile;
    int m_bStructure = 0;
    int m_nFirstPage = 0;
    int m_nLinesPerPage = 0;
    // Set while the text being read comes from an input that delimits every page itself (the
    // rows of a Sanction database): a page's line count is then what the page holds, never a
    // question to the user.
    bool m_bPagesDelimited = false;
    std::string m_strInputTitle;
    std::string m_strRawTranscript;
    std::string m_strRepaginated;
    int m_nPageCount = 0;
    int m_nUnnumberedPages = 0;
    int m_bLine1Varies = 0;
    int m_nRepaginatedPages = 0;
    std::string m_strSaveFile;
    std::string m_strDiscardFile;
    CPtfData m_PtfData;
    VideoSyncMap m_VideoSync;
    std::string m_strXmlVideoFile;
    std::string m_strXmlVideoCopy;
    int m_bXmlStructure = 1;
    int m_nImportFileType = -1;
    std::vector<sMultiSummary> m_MultiSummary;
    CProgressPhases m_Phases;
    // Whether the last ReadOneTranscript added a summary line (the one a page may take back).
    bool m_bSummaryLineAdded = false;
    std::shared_ptr<IItemDataGroupDlgFn> m_pGroupDlgFn;
    std::list<std::string> m_Groups;
    unsigned char m_bGroupsChosen = 0;
    ITxWizardCallbacks* m_pCallbacks;
    std::string m_strSyncTxId;
    std::string m_strSyncTxName;
    std::shared_ptr<CTxImportLocale> m_pLocale;

protected:
    bool onInitDialog() override;
    void onSysCommand(int command) override;
    bool onKeyDown(int virtualKey) override;
    // Makes the Groups button once, when the host's group dialog is available.
    void CreateGroupsButton();

private:
    // Makes the View ASCII button when the sheet's window exists.
    void CreateViewAsciiButton();

    std::unique_ptr<plat::ui::ControlAnchors> m_anchors;
};

// Logs "UNIMPLEMENTED CODE section." with the source name and line at error.
void LogUnimplemented(const char* source, int line);
// Logs a text located in a source: the text, a tab, the source name, the line and the
// operation's signature, at debug.
void LogLocated(const std::string& text, const char* source, int line, const char* signature);

}  // namespace impora
