#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "wizardlib/api/WizardApi.h"

// The names of a file-name box: each quoted name in order when the text holds a quote (a last
// quote without partner ends the list), else the whole text when it is not empty.
std::vector<std::string> SplitQuotedFileNames(const std::string& text);

// The description of filter n (from 1) of a "description|pattern|..." text, and its pattern;
// empty when there is no such filter.
std::string FilterDescription(const std::string& filter, int index);
std::string FilterPattern(const std::string& filter, int index);

// The Open dialog of the file-selection page's Add: while the user selects it keeps the
// selection to files that may be imported together (several images, or one PDF, one
// multi-page TIFF or one other file) and refuses the types the wizard does not import.
class CNewContentFileSelectDialog : public plat::ui::FileDialog {
public:
    CNewContentFileSelectDialog(const std::string& filter, plat::ui::Window* parent);

    // Checks the names in the file-name box; false with the first problem in the error text.
    bool ValidateFileList(std::string& error);
    // The same checks on these names (no folder) of the folder given.
    static bool ValidateNames(const std::vector<std::string>& names, const std::string& folder,
                              std::string& error);
    const std::string& LastValidNames() const { return m_lastValidNames; }

protected:
    bool onFileNameOK() override;
    void onFileNameChange() override;
    void onFolderChange() override;

private:
    std::string m_filter;
    std::string m_lastValidNames;
    bool m_reverting = false;
};

// The Open dialog of the file-selection page's Load File: tells which load-file type the
// chosen filter stands for.
class CLoadFileSelectDialog : public plat::ui::FileDialog {
public:
    CLoadFileSelectDialog(const std::string& filter, unsigned flags, plat::ui::Window* parent);

    // The types whose filter pair ("description|pattern") the dialog offers: choosing a pair
    // names its type, whatever its description says.
    void SetTypeFilters(std::vector<std::pair<std::string, std::string>> typeFilters);
    // After the run: the type the chosen filter stands for ("" when none); with the first
    // filter (all files) the chosen file's extension decides.
    std::string GetCustomFilterDescription(const std::string& separator) const;

private:
    std::string m_filter;
    std::vector<std::pair<std::string, std::string>> m_typeFilters;
};

// Asks for the name under which the current load-file settings are saved as a file type.
class CLoadFileSaveMappingDlg : public plat::ui::Dialog {
public:
    static constexpr int kTemplateId = 10802;
    static constexpr int kNameEditId = 4069;
    explicit CLoadFileSaveMappingDlg(plat::ui::Window* parent);
    std::string GetFileTypeName() const { return m_fileTypeName; }

protected:
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    std::string m_fileTypeName;
};

// A file dialog for hosts that let the user pick several files: several only while the chosen
// type is an image type that has pages of one picture (TIFF, bitmap, JPEG, GIF).
class WIZARD_API CFileOpenDialog : public plat::ui::FileDialog {
public:
    CFileOpenDialog(const char* defaultExt = nullptr, const char* fileName = nullptr,
                    unsigned long flags = plat::ui::ofn::kHideReadOnly | plat::ui::ofn::kOverwritePrompt,
                    const char* filter = nullptr, plat::ui::Window* parent = nullptr);
    CFileOpenDialog(int openFileDialog, const char* defaultExt, const char* fileName, unsigned long flags,
                    const char* filter, plat::ui::Window* parent);
    CFileOpenDialog(bool unused, int openFileDialog, const char* defaultExt, const char* fileName,
                    unsigned long flags, const char* filter, plat::ui::Window* parent);
    ~CFileOpenDialog() override;

    // The chosen filter's description up to the separator; empty for the first filter or when
    // the separator does not occur.
    std::string GetCustomFilterDescription(const std::string& separator) const;
    // Sets the selection mode from the chosen type now.
    void OnlyAllowSingleSelection() { SetSingleSel(); }

protected:
    void SetSingleSel();
    void onTypeChange(int index) override;
    void onFolderChange() override;

private:
    std::string m_filter;
};
