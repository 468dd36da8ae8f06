#pragma once
#include <list>
#include <string>

#include "importlib/wizard/TZTxImportWiz.h"

class CThemeManager;

namespace impora {

// The settings roots of the three host products.
inline constexpr const char* kPubSettingsRoot = "SOFTWARE\\Tessaly\\Orvik Zevudezir";
inline constexpr const char* kVlmSettingsRoot = "SOFTWARE\\Mardane\\Vellamy";
inline constexpr const char* kScxMgrSettingsRoot = "Software\\Mardane\\Mardane Scrivex 8.0";
inline constexpr const char* kPubProductName = "Mardane Scrivex Bundle Viewer";
inline constexpr const char* kVlmProductName = "Mardane Scrivex Vellamy";
inline constexpr const char* kScxMgrProductName = "Mardane Scrivex Bundle Viewer";
inline constexpr const char* kPasswordsRemovedText =
    "Password protection is removed from transcripts included in a bundle.";

// The types the court reporters' edition and the transcript manager import: containers, text,
// ".pts", word-processor and RTF files (and 19); every other type becomes -1.
int FilterContainerAndTextTypes(int type);
// A transcript's aux data through the host when the wizard has callbacks, else through the
// library's session manager (0 when the file cannot be opened).
int ReadAuxDataHostFirst(CTXImportWizard& wizard, const char* path, const char* password, CTXAuxData& aux);

// The bundle viewer's wizard: imports and updates every input type, Sanction databases
// included; warns about every unsigned transcript and that passwords are not kept.
class CPubTxImportWiz : public CTZTxImportWiz {
public:
    CPubTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks, int mode, int reserved);
    ~CPubTxImportWiz() override;

    void AddPages(std::list<std::string>* initialInputs) override;
    void ComplainAboutNoSig(bool& notify) override;
    int FilterAllowableTypes(int type) override { return type; }
    void WarnPasswordsNotPermitted() override;
    int ReadAuxData(const char* path, const char* password, CTXAuxData& aux) override;
};

// The court reporters' edition's wizard: import only, containers, text, word-processor, RTF
// and ".pts" inputs, no signature warning.
class CVlmTxImportWiz : public CTZTxImportWiz {
public:
    CVlmTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks, int reserved);
    ~CVlmTxImportWiz() override;

    void AddPages(std::list<std::string>* initialInputs) override;
    void ComplainAboutNoSig(bool& notify) override { notify = false; }
    int FilterAllowableTypes(int type) override { return FilterContainerAndTextTypes(type); }
    int ReadAuxData(const char* path, const char* password, CTXAuxData& aux) override;
};

// The transcript manager's wizard: the inputs of the court reporters' edition, with the host's
// theme manager and save folder, a theme, security and save page, and input passwords kept on
// the saved transcripts. The stored import theme is looked up at construction and its name
// written back at destruction.
class CScxMgrTxImportWiz : public CTZTxImportWiz {
public:
    CScxMgrTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks, const std::string& saveDir,
                       int reserved, CThemeManager* themeMgr);
    ~CScxMgrTxImportWiz() override;

    void AddPages(std::list<std::string>* initialInputs) override;
    void ComplainAboutNoSig(bool& notify) override { notify = false; }
    CThemeManager* GetThemeMgr() override { return m_pThemeMgr; }
    std::string PasswordForAuxData(CTxImportData& record) override { return record.m_sPassword; }
    std::string GetSaveDir() override { return m_strSaveDir; }
    int FilterAllowableTypes(int type) override { return FilterContainerAndTextTypes(type); }
    int ReadAuxData(const char* path, const char* password, CTXAuxData& aux) override;
    bool AddMultiSummaryEntry(CTxImportData& record) override;
    // The container reader's plain copy becomes the record's prepared file, which the save
    // takes as its source.
    void SetSaveFile(const std::string& path, CTxImportData& record) override {
        record.m_sPreparedFile = path;
    }
    // The host's theme manager is the host's to destroy.
    void DestroyThemeMgr() override {}

    std::string m_strSaveDir;
    CThemeManager* m_pThemeMgr;

private:
    bool m_bHostKeptNewThemes = false;
};

}  // namespace impora
