#pragma once
#include <list>
#include <memory>
#include <string>

#include "importlib/api/DesignationTypes.h"
#include "importlib/api/ImporaApi.h"

namespace plat::ui {
class Window;
}
namespace impora {
class CDesignationsWiz;
}

// The designations import wizard as a host holds it: made with the host's interface, a parent
// window (or none) and whether it imports annotations (else designations); optionally given the
// file, its pages built with ResetPages, run with DoModal (12325 when the records went to the
// host) and destroyed. Everything runs on the host's user-interface thread.
class IMPORA_API CDesignationsWiz {
public:
    CDesignationsWiz(IImportDesignations* callbacks, plat::ui::Window* parent, bool annotations);
    virtual ~CDesignationsWiz();
    CDesignationsWiz(const CDesignationsWiz&) = delete;
    CDesignationsWiz& operator=(const CDesignationsWiz&) = delete;

    void SetFile(const char* path);
    std::string& GetFileName();
    IImportDesignations* Callbacks() const;
    // Removes every page and adds the wizard's two (the list is not used).
    void ResetPages(const std::list<std::string>* unused = nullptr);
    int DoModal();

    // The wizard's sheet, for the library's own code and its tests.
    impora::CDesignationsWiz& Sheet() const { return *m_pSheet; }

private:
    std::unique_ptr<impora::CDesignationsWiz> m_pSheet;
};
