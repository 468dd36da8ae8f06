#pragma once
#include <string>

#include "platform/ui/Dialog.h"
#include "transcript/text/TranscriptRange.h"

// Asks for the description of a media clip being created, or of clips being edited; its title
// names the range.
class CCreateClipDialog : public plat::ui::Dialog {
public:
    static constexpr int IDD = 3602;
    static constexpr int IDC_DESCRIPTION = 33041;

    explicit CCreateClipDialog(plat::ui::Window* parent);
    static plat::ui::DialogTemplate Template();

    // Prepares the title ("Create Video Clip: 12:3 - 14:25", "Edit Video Clip: [Multiple Clips]")
    // and the description shown.
    void SetClip(const CTranscriptRange& range, const std::string& description, bool createMode);
    const std::string& GetTitle() const { return m_title; }
    // After OK: the edited text.
    const std::string& GetDescription() const { return m_description; }

protected:
    bool onInitDialog() override;
    // Refuses a description with characters the clip records cannot hold, naming them.
    void onOK() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    std::string m_title;
    std::string m_description;
};
