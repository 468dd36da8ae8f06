#pragma once
#include <string>

class CProgressPhases;

// What a window-free reader asks of the window it runs under: the owner window disabled while
// it reads, a progress dialog, and questions put to the user. The readers hold a pointer to
// it; a null pointer means a run without user interface (queries take their preset answers,
// nothing is shown).
class IImportReaderUi {
public:
    virtual ~IImportReaderUi() = default;

    // Disables the owner window; answers whether it was enabled before.
    virtual bool DisableOwner() = 0;
    virtual void EnableOwner() = 0;

    // The progress dialog: made once per run, then filled, shown, updated and destroyed.
    virtual bool CreateProgress() = 0;
    virtual void SetProgressInfo(const std::string& path, int startingPage, int linesPerPage) = 0;
    virtual void SetProgressCaption(const std::string& caption) = 0;
    virtual void ShowProgressDialog() = 0;
    // False when the user cancelled.
    virtual bool ShowProgress(int page, int line, int pagesFound, int pagesWithoutLineNumbers,
                              CProgressPhases& phases) = 0;
    virtual void DestroyProgress() = 0;

    // One question: `lastPage` the page number written last (0 before the first page),
    // `message` the text, `style` the query's style bits. True with `answer` set (1 Ignore,
    // 2 Discard Page, 4 Override) when answered; false when the user cancelled the import.
    virtual bool AskQuery(int lastPage, const std::string& message, int style, int& answer) = 0;
};
