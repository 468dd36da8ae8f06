/*
 * Passes the host's calls on to the sheet it owns, an impora class of the same name, so the public
 * header gets by with a forward declaration of that class.
 */
#include "importlib/api/DesignationsWizard.h"

#include "importlib/wizard/designations/DesignationsWiz.h"

CDesignationsWiz::CDesignationsWiz(IImportDesignations* callbacks, plat::ui::Window* parent, bool annotations)
    : m_pSheet(std::make_unique<impora::CDesignationsWiz>(callbacks, parent, annotations)) {}

// Defaulted here because unique_ptr can't delete a type that is still incomplete, as it is in the
// header.
CDesignationsWiz::~CDesignationsWiz() = default;

void CDesignationsWiz::SetFile(const char* path) {
    m_pSheet->SetFile(path);
}
std::string& CDesignationsWiz::GetFileName() {
    return m_pSheet->GetFileName();
}
IImportDesignations* CDesignationsWiz::Callbacks() const {
    return m_pSheet->Callbacks();
}
void CDesignationsWiz::ResetPages(const std::list<std::string>*) {
    m_pSheet->ReplacePages(nullptr);
}
int CDesignationsWiz::DoModal() {
    return m_pSheet->doModal();
}
