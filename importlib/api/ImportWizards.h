#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "importlib/api/ImporaApi.h"
#include "importlib/api/TxImportData.h"

class ICharacterCache;
class ICharacterCtlr;
class ICustPropDefCollection;
class IItemDataGroupDlgFn;

namespace plat::ui {
class Window;
}
namespace impora {
class CTXImportWizard;
}

// The import wizard as a host holds it: made with the host's window, callbacks and mode (1
// import, 2 update), handed an optional command file, its pages built with ResetPages, run
// with DoModal (2 or 3: nothing imported) and destroyed, which removes the wizard's temporary
// files. Everything runs on the host's user-interface thread.
class IMPORA_API CTXImportWizard {
public:
    // An empty settings root selects the library's default one.
    CTXImportWizard(plat::ui::Window* parent, const std::shared_ptr<IItemDataGroupDlgFn>& groupDlgFn,
                    int mode, int reserved, ITxWizardCallbacks* callbacks, const std::string& settingsRoot,
                    ICustPropDefCollection* custProps);
    virtual ~CTXImportWizard();
    CTXImportWizard(const CTXImportWizard&) = delete;
    CTXImportWizard& operator=(const CTXImportWizard&) = delete;

    void SetCmdFile(const char* path);
    void SetStructure(bool on);
    void SetXmlVideoFile(const char* path);
    void SetSyncingTxInfo(const std::string& key, const std::string& name);
    void GetSyncingTxInfo(std::string& key, std::string& name) const;
    std::vector<CTxImportData>& GetImportData();
    std::vector<sMultiSummary>& GetMultiSummary();
    std::vector<std::string>& GetFileErrors();
    int GetReason() const;
    // Whether an XML input is followed by the structure pass.
    int NoStructure() const;
    // Removes every page and adds the wizard's pages, with the initial inputs (or none).
    void ResetPages(const std::list<std::string>* initialInputs = nullptr);
    int DoModal();
    // Modeless: the pages are added and the sheet's window made (the text is not used).
    bool Create(const char* unused = nullptr);

    // The type of an input (CTxImportData::ETxFileTypes), -1 when it cannot be imported.
    static int TxFileType(const char* path);
    static bool CanImportWithOthers(const std::string& extension);

    // The wizard's sheet, for the library's own code and its tests.
    impora::CTXImportWizard& Sheet() const { return *m_pSheet; }

protected:
    explicit CTXImportWizard(std::unique_ptr<impora::CTXImportWizard> sheet);

private:
    std::unique_ptr<impora::CTXImportWizard> m_pSheet;
};

// The main import wizard, which reads every input family.
class IMPORA_API CTZTxImportWiz : public CTXImportWizard {
public:
    CTZTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks,
                   const std::shared_ptr<IItemDataGroupDlgFn>& groupDlgFn, ICharacterCache* charCache,
                   ICharacterCtlr* charCtlr, int propsPageOption, const std::string& productName, int mode,
                   int reserved, const std::string& settingsRoot, ICustPropDefCollection* custProps);
    ~CTZTxImportWiz() override;
};
