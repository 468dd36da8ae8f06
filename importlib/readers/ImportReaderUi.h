#pragma once
#include <cstdint>
#include <string>

#include "importlib/readers/ProgressPhases.h"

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

// One reader run's progress dialog over an IImportReaderUi: the owner disabled while the run
// lasts, one phase of `size` units, the dialog made, captioned and shown at the start, moved
// along by position, and at the end moved to its last phase, the owner enabled again and the
// dialog destroyed. Without a user interface every call does nothing and succeeds.
class CReaderProgress {
public:
    // False when the dialog could not be made ("XERR_OUTOFMEMORY" recorded); End still
    // enables the owner again. An empty caption leaves the dialog's own.
    bool Begin(IImportReaderUi* ui, std::uint64_t size, const std::string& path, int firstPage,
               int pageLength, const std::string& caption = {});
    // False when the user cancelled. A line number of 0 shows as line 1.
    bool Step(std::uint64_t position, int page, int line, int pagesWritten, int pagesWithoutLineNumbers);
    // With `showLast` the dialog shows the given last figures once more before it goes.
    void End(bool showLast, int page, int line, int pagesWritten, int pagesWithoutLineNumbers);

private:
    IImportReaderUi* m_pUi = nullptr;
    CProgressPhases m_Phases;
    bool m_bOwnerWasEnabled = false;
    bool m_bShown = false;
};
