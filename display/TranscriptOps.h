#pragma once
#include <memory>
#include <string>

class CContentId;
class CTXAuxData;

namespace plat::ui {
class Window;
}

// The transcript operations the transcript window and its view call but that live above the
// display (save as, properties, the cover-page texts). Start-up registers the implementation;
// while none is registered every operation answers false and its commands are disabled with
// the reason below as status and tip text.
class ITranscriptOps {
public:
    virtual ~ITranscriptOps() = default;
    // format 1..8 as the save-as dialog's type list.
    virtual bool SaveTranscriptAs(int format, const CContentId& id, plat::ui::Window* parent) = 0;
    // kind 4: a bundle package; the viewer flag makes it the viewer's copy.
    virtual bool SaveBundleAs(int kind, const CContentId& id, plat::ui::Window* parent, bool viewer) = 0;
    virtual bool TranscriptProperties(const CContentId& id, plat::ui::Window* parent) = 0;
    virtual bool ShowCoverPage(CTXAuxData& aux) = 0;
    virtual bool ShowErrataSheet(CTXAuxData& aux) = 0;
    virtual bool ShowWitnessCertificate(CTXAuxData& aux) = 0;
    // Why the command cannot run in this version, as status and tip text; empty when it can.
    virtual std::string UnavailableReason(int command) = 0;
};

// The text shown for the transcript operations' commands while no implementation is registered.
inline constexpr const char* kTranscriptOpsUnavailable = "Transcript operations are not available.";

// Registers the implementation (null removes it); the previous one is released.
void RegisterTranscriptOps(std::shared_ptr<ITranscriptOps> ops);
// The registered implementation, or null.
ITranscriptOps* GetTranscriptOps();
