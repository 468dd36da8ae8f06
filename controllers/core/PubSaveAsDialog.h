#pragma once
#include <string>
#include <vector>

#include "controllers/core/PubSaveAs.h"
#include "platform/ui/dialogs/FileDialog.h"

// The document save dialog. The name it returns always ends in the selected type's extension:
// a typed name with another (or no) extension gets it appended, and a file of the final name is
// asked about before it is replaced (No keeps the dialog open). Changing the type changes the
// typed name's extension with it.
class CPubSaveAsDialog : public plat::ui::FileDialog {
public:
    static constexpr const char* kReplaceQuestion = "%s already exists.\rDo you want to replace it?";

    CPubSaveAsDialog(const std::string& defaultExtension, const std::string& fileName,
                     const std::vector<SSaveAsType>& types);

    // The final path after OK.
    const std::string& GetChosenPath() const { return m_strChosen; }

protected:
    bool onFileNameOK() override;
    void onTypeChange(int index) override;

private:
    std::string SelectedExtension() const;

    const std::vector<SSaveAsType>& m_types;
    std::string m_strChosen;
};
