#pragma once
#include <string>

#include "foundation/settings/KvoSettings.h"

namespace plat::ui {
class Window;
}

// The save dialog of File > Save As > Bundle: one type per output kind, the chosen path, file
// title and kind; it keeps the PDF format options in its settings section.
class CBundleSaveAsDlg : public CKvoSettings {
public:
    enum Type { kPackage = 1, kDisk = 2, kBundle4 = 3, kTvx = 4, kSbf = 5, kMdb = 6, kCaseMdb = 7 };
    static constexpr int kTypeCount = 7;

    CBundleSaveAsDlg(int type, const std::string& initialName, plat::ui::Window* parent);

    // The title of the one transcript a TVX package would hold; the dialog's title names it
    // while that type is picked, since the rest of the bundle does not go out.
    void SetTvxTranscript(const std::string& title) { m_strTvxTranscript = title; }

    // 1 when the user confirmed (path, title and type are then stored), 2 when cancelled.
    int DoSaveAs(bool shortList);

    const char* GetSectionKey() override { return "PDFBundleSaveAs"; }
    bool Load(const char* unused = nullptr) override;
    bool Save(const char* unused = nullptr) override;

    int GetType() const { return m_nType; }
    const std::string& GetPath() const { return m_strPath; }
    const std::string& GetTitle() const { return m_strTitle; }

    // The dialog's tables.
    static std::string FilterText(bool shortList);
    static std::string DefaultExtension(int type);
    static std::string TitleWord(int type, bool shortList);
    // "Save As " and the type's title word; for the TVX type with a transcript, followed by
    // " - " and that transcript's title.
    static std::string DialogTitle(int type, bool shortList, const std::string& tvxTranscript);
    // Short-list mapping: type 1, 3, 4, 5, 6 to index 1..5 (others 0), and back.
    static int TypeToShortIndex(int type);
    static int ShortIndexToType(int index);
    // The file title as stored: trailing dots and blanks removed except for type 7.
    static std::string StoredTitle(const std::string& title, int type);

    std::string m_strKept;
    int m_nPdfFormatOptions = 0;

private:
    int m_nType;
    std::string m_strTitle;
    std::string m_strInitialName;
    std::string m_strTvxTranscript;
    std::string m_strPath;
    plat::ui::Window* m_pParent;
};
