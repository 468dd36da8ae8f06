#pragma once
#include <functional>
#include <string>

#include "display/TranscriptOps.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "platform/gfx/Image.h"

class CContentId;
class CExportProgressDlg;
class ICaseExport;
class CTXAuxData;
class CTXFile;
struct PlainTextLayout;
struct SSaveTXAsRecord;

namespace plat::ui {
class Window;
}

namespace cui {

// The commands on transcripts that the frame, the transcript pages and tree and the print
// preview run: save a transcript in another format, its properties, its cover page, errata
// sheet and witness certificate, whether it may be removed, and the clean-up of links to a
// deleted document. One instance serves the process (RqxGetTxOpsUI).
class CTxOpsUI : public CEventProducer, public CEventConsumer, public ITranscriptOps {
public:
    // Transcript save kinds, the save dialog's type list.
    enum SaveKind {
        kScrivex = 1,
        kAscii = 2,
        kScrivexXml = 3,
        kRtf = 4,
        kBinderXml = 5,
        kPtf = 6,
        kSbf = 7,
        kMdb = 8,
    };
    // Cover-page dialog kinds.
    enum CoverKind { kCoverPage = 0, kErrataSheet = 1, kWitnessCertificate = 2 };

    static constexpr int kPrintIconViewer = 3577;
    static constexpr int kPrintIcon = 3578;

    static constexpr const char* kAccessDenied =
        "The transcript cannot be accessed;\n it is currently open by another user or\n you do not have the "
        "required file permissions.";
    static constexpr const char* kNoTranscript = "Unable to find specified transcript.";
    static constexpr const char* kUnableToSave = "Unable to save file.";
    static constexpr const char* kUnableToCreate = "Unable to create save file.";
    static constexpr const char* kUnableToOpen = "Unable to open transcript file.";
    static constexpr const char* kKindNotAvailable = "Saving as %s is not available in this version.";
    static constexpr const char* kNeedsRtfReader =
        "Showing rich-text pages is not available in this version.";

    CTxOpsUI();
    ~CTxOpsUI() override;

    const char* GetRegistryName() override { return "TxUIController"; }
    bool Initialize();
    bool DeInitialize();
    void OnEvent(CKvoEvent* event) override;

    bool RemoveAllLinksForDoc(const CContentId& document);
    bool CanRemoveTranscript(const CContentId& id);
    bool CheckTranscriptFileAccess(const std::string& path);
    // The transcript gate for one transcript, or for every transcript of the bundle in its
    // order (the first failure ends the walk). The gate's exception reaches the caller.
    bool CheckTranscript(const CContentId& id, plat::ui::Window* parent);
    bool CheckAllTranscripts(plat::ui::Window* parent);

    // Every caller of this program passes read-only; a read-write run saves nothing.
    bool TranscriptProperties(const CContentId& id, plat::ui::Window* parent, bool readOnly);
    // The layer's main window is the parent; true when the dialog ended with OK.
    bool ShowCoverPage(CTXAuxData& aux) override;
    bool ShowErrataSheet(CTXAuxData& aux) override;
    bool ShowWitnessCertificate(CTXAuxData& aux) override;
    // The picture of the print preview's window: the viewer's in the viewer's mode.
    plat::gfx::Image GetPrintWindowIcon();

    // ITranscriptOps
    bool SaveTranscriptAs(int kind, const CContentId& id, plat::ui::Window* parent) override;
    bool SaveBundleAs(int kind, const CContentId& id, plat::ui::Window* parent, bool viewer) override;
    bool TranscriptProperties(const CContentId& id, plat::ui::Window* parent) override {
        return TranscriptProperties(id, parent, true);
    }
    std::string UnavailableReason(int command) override;

    // The writers, each writing `target` (which the caller has made free to replace).
    bool SaveTranscriptAsScrivex(const CContentId& id, const std::string& target, plat::ui::Window* parent);
    bool SaveTranscriptAsAscii(const CContentId& id, const std::string& target, plat::ui::Window* parent);
    bool SaveTranscriptAsRtf(const CContentId& id, const std::string& target, plat::ui::Window* parent);
    // Transcript XML, and the transcript summary XML with the bundle's video synchronisation.
    bool SaveTranscriptAsScrivexXml(const CContentId& id, const std::string& target,
                                    plat::ui::Window* parent);
    bool SaveTranscriptAsBinderXml(const CContentId& id, const std::string& target, plat::ui::Window* parent);
    // The case exporters' transcript kinds, behind the export progress dialog.
    bool SaveTranscriptAsPtf(const CContentId& id, const std::string& target, plat::ui::Window* parent);
    bool SaveTranscriptAsSbf(const CContentId& id, const std::string& target, plat::ui::Window* parent);
    // Runs one case export behind the export progress dialog; while no case exporter is
    // registered the text is shown and nothing is written.
    static bool RunCaseExport(const std::string& unavailableText, plat::ui::Window* parent,
                              const std::function<bool(ICaseExport&, CExportProgressDlg*)>& exportWith);

    // The bundle save commands. A null parent means the main window. Each returns whether the
    // bundle was written.
    bool SaveBundlePackage(const std::string& path, const std::string& title, bool portable,
                           plat::ui::Window* parent);
    bool CopyViewerFiles(const std::string& binFolder, CExportProgressDlg* progress);
    // The title of the transcript a TVX package would hold when saved from this command: the
    // given one, the bundle's only one, or the one the frame has in front; empty when none.
    static std::string TvxTranscriptTitle(const CContentId& id);
    bool SaveBundleAsTvx(const CContentId& id, const std::string& target, const std::string& title,
                         plat::ui::Window* parent);
    bool SaveBundleAsSbf(const std::string& target, plat::ui::Window* parent);
    bool SaveAsSanctionMdb(const CContentId& id, const std::string& target, plat::ui::Window* parent,
                           bool bundleMode);
    bool SaveBundleAsSanctionCase(const std::string& target, plat::ui::Window* parent);
    // The bundle save kind's name in the waiting message ("Tessaly" ...).
    static std::string BundleKindNotAvailableText(int kind);
    static constexpr const char* kInstallKey = "Software\\Mardane\\Scrivex Bundle Viewer";
    static constexpr const char* kSelectOneTranscript =
        "To save a bundle in the TVX format, please select one transcript first.";
    // Why the frame's TVX command is grey while neither a transcript page nor a transcript of the
    // list is in front and the bundle does not hold exactly one transcript.
    static constexpr const char* kTvxNeedsOneTranscript =
        "A TVX package holds one transcript: open the transcript, or select it in the list of transcripts.";
    static constexpr const char* kTranscriptMustBeSelected =
        "A transcript must be selected for saving as Tessaly TVX";
    static constexpr const char* kUnableToSaveBundle = "Unable to save the bundle as %s.";
    static constexpr const char* kReplaceDiskFiles =
        "%s already holds a bundle disk.\nDo you want to replace its files?";

    // Whether a save kind has its writer in this version, and what the user is told when not.
    static bool IsSaveKindAvailable(int kind);
    static std::string KindNotAvailableText(int kind);
    // The title turned into a file name: each of < > : " / \ | * ? becomes '_'.
    static std::string DefaultFileName(const std::string& title);
    // The plain-text layout of the save-as record's eleven options.
    static PlainTextLayout LayoutFromSettings(const SSaveTXAsRecord& record);

protected:
    // Shows the caption, text and position on the export progress dialog; true when the user
    // has cancelled.
    virtual bool UpdateProgress(CExportProgressDlg* progress, const char* text, int position);

private:
    bool ShowCoverPageDlg(CTXAuxData& aux, int kind);
    // Runs the writer of `kind` into a temporary file beside `target`, which replaces the
    // target only when the writer succeeded.
    bool WriteThroughTemporary(int kind, const CContentId& id, const std::string& target,
                               plat::ui::Window* parent);
    bool RunWriter(int kind, const CContentId& id, const std::string& target, plat::ui::Window* parent);

    // The session TranscriptProperties holds while it reads the aux data.
    CTXFile* m_pSession = nullptr;
};

}  // namespace cui

// The single controller, made and initialised on first use.
cui::CTxOpsUI* RqxGetTxOpsUI();
void RqxDestroyTxOpsUI();
