#pragma once
#include <functional>
#include <memory>

#include "controllers/core/DisplayOptions.h"
#include "platform/ui/sheet/PropertySheet.h"

namespace plat::ui {
class ControlAnchors;
}

constexpr int IDD_TRANSCRIPT_DISPLAY_OPTS = 8179;
constexpr int IDD_WORD_INDEX_DISPLAY_OPTS = 8601;

// Opens a help topic; the shell sets it. Without one the help command does nothing.
void SetDisplayOptionsHelpOpener(std::function<void(int topic)> opener);

// The "Transcript" page of the options sheet. It edits a copy of the options controller's
// transcript display options taken at construction; Commit hands the copy back (nothing is
// written and no event fired when nothing changed).
class CTranscriptDisplayOptsPage : public plat::ui::PropertyPage {
public:
    static constexpr int kHelpTopic = 104;

    CTranscriptDisplayOptsPage();
    ~CTranscriptDisplayOptsPage() override;

    void Commit();
    int GetHelpTopic() const { return kHelpTopic; }
    const CTranscriptDisplayOptions& GetWorkingCopy() const { return m_options; }

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    void SetRadios();

    CTranscriptDisplayOptions m_options;
    int m_nShowTimeStamps = 0;
    int m_nUseReporterSettings = 0;
    int m_nIncludePageLine = 0;
    int m_nIncludeCitation = 0;
    std::unique_ptr<plat::ui::ControlAnchors> m_pAnchors;
};

// The "Word Index" page: the same over the word-index display options, with the number of
// preview lines kept as an integer of its own.
class CWordIndexDisplayOptsPage : public plat::ui::PropertyPage {
public:
    static constexpr int kHelpTopic = 105;

    CWordIndexDisplayOptsPage();
    ~CWordIndexDisplayOptsPage() override;

    void Commit();
    int GetHelpTopic() const { return kHelpTopic; }
    const CWordIndexDisplayOptions& GetWorkingCopy() const { return m_options; }

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    // After a click on "Show Preview" or one of the two radios: the lines box forced into
    // 1..10, then the enabling and the radios.
    void AfterClick();
    void UpdateEnabling();

    CWordIndexDisplayOptions m_options;
    int m_nNumLines = 2;
    int m_nShowPreview = 0;
    int m_nTranscriptWIDisplay = 0;
    int m_nDocumentWIDisplay = 0;
    std::unique_ptr<plat::ui::ControlAnchors> m_pAnchors;
};
