#pragma once
#include <initializer_list>
#include <memory>
#include <string>

#include "foundation/ui/XDlg.h"
#include "importlib/readers/ImportReaderUi.h"

class CProgressPhases;

namespace plat::ui {
class Dialog;
class Window;
}  // namespace plat::ui

// Registers the import dialogs' templates (3300, 3301) and strings (3310-3320), once.
void EnsureImportResources();

constexpr int IDD_IMPORT_PROGRESS = 3300;
constexpr int IDD_IMPORT_QUERY = 3301;

// The modeless dialog a reader shows while it reads: input, starting page and page length, the
// page and line being read, the pages found, and a Cancel button that asks the reader to stop.
class CImportProgress : public XDlg {
public:
    static constexpr int kStartPage = 3300, kLinesPerPage = 3301, kPage = 3303, kPath = 3304, kLine = 3305,
                         kBar = 3306, kPagesFound = 3307, kWithoutNumbers = 3308;

    explicit CImportProgress(plat::ui::Window* parent);
    // Ends the dialog with Cancel unless the user cancelled it already.
    ~CImportProgress() override;

    void SetInfo(const std::string& path, int startingPage, int linesPerPage);
    // Updates the texts and the bar and pumps the window messages; false (the dialog ended)
    // once Cancel has been pressed.
    bool ShowProgress(int page, int line, int pagesFound, int withoutLineNumbers, CProgressPhases& phases);
    bool IsCancelled() const { return m_bCancelled; }
    // As its Cancel button: the reader stops at its next progress call.
    void Cancel() { m_bCancelled = true; }

protected:
    bool onInitDialog() override;
    void onCancel() override;

private:
    bool m_bCancelled = false;
    bool m_bRangeSet = false;
};

// The question the text converter puts to the user: Ignore (1), Discard Page (2) or Override
// (4), or Cancel Import (the dialog's result 3, nothing stored).
class CImportQuery : public XDlg {
public:
    static constexpr int kIgnore = 1, kSecond = 2, kCancelImport = 3, kExamine = 3302, kWhere = 3309,
                         kProblem = 3310;

    CImportQuery(int lastPage, const std::string& message, int style, int* answer, plat::ui::Window* parent);

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;

private:
    int m_nLastPage;
    std::string m_sMessage;
    int m_nStyle;
    int* m_pAnswer;
};

// The readers' window interface over the import dialogs, for an owner window.
class CImportReaderUi : public IImportReaderUi {
public:
    explicit CImportReaderUi(plat::ui::Window* owner);
    ~CImportReaderUi() override;

    bool DisableOwner() override;
    void EnableOwner() override;
    bool CreateProgress() override;
    void SetProgressInfo(const std::string& path, int startingPage, int linesPerPage) override;
    void SetProgressCaption(const std::string& caption) override;
    void ShowProgressDialog() override;
    bool ShowProgress(int page, int line, int pagesFound, int withoutLineNumbers,
                      CProgressPhases& phases) override;
    void DestroyProgress() override;
    bool AskQuery(int lastPage, const std::string& message, int style, int& answer) override;

    CImportProgress* GetProgress() const { return m_pProgress.get(); }
    // Stops the reading as the progress dialog's Cancel does; nothing when no progress is shown.
    void CancelReading() {
        if (m_pProgress) m_pProgress->Cancel();
    }

private:
    plat::ui::Window* m_pOwner;
    std::unique_ptr<CImportProgress> m_pProgress;
};

// Makes each of the dialog's labels named as tall as its text needs at the label's width (in the
// label's font, words wrapped), moving the controls below a grown label down by as much and
// making the dialog taller by all the growth: a text longer than its template's leaves no line
// cut off. Labels that fit stay as they are.
void FitLabelsToText(plat::ui::Dialog& dialog, std::initializer_list<int> labelIds);

// The notice that a transcript is not signed, with its four texts (in the order of the notice's
// labels), each shown whole; the run ends when the user continues.
void ShowUnsignedTranscriptNotice(plat::ui::Window* parent, const std::string (&texts)[4]);
