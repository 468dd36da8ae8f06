// Saving one transcript of the bundle in another format.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/UnlockTranscript.h"
#include "controllers/ops/CaseExport.h"
#include "controllers/ops/TxOpsUI.h"
#include "devkit/VXLogger.h"
#include "display/KvoWaitCursor.h"
#include "display/SaveTXAsSettings.h"
#include "display/TranscriptSaveAsDlg.h"
#include "exchange/TXExporter.h"
#include "exchange/TXToXML.h"
#include "foundation/crypto/BinData.h"
#include "foundation/files/ScopeGuard.h"
#include "platform/fs/FileSystem.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "transcript/container/TXFile.h"
#include "transcript/text/SimpleFileWrapper.h"
#include "transcript/text/TranscriptTextWriter.h"
#include "transcript/text/TxRtfWriter.h"

namespace ui = plat::ui;

namespace cui {

namespace {

// Both kinds of slash separate folders. A bare "a.txt" gives ".", and "/a.txt" gives an empty
// text, which still works because temporaryBeside adds its own slash.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The counterpart of folderOf, splitting at the same last slash; a path that ends in a slash has
// an empty name.
std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name beside the target that no file has yet; the writer creates the file.
std::string temporaryBeside(const std::string& target) {
    // For "/out/a.txt" the candidates are "/out/.a.txt.0.part", then "/out/.a.txt.1.part" and so
    // on. Staying in the target's folder lets the finished file take the target's place without
    // moving between folders.
    const std::string stem = folderOf(target) + "/." + nameOf(target) + ".";
    // The count has no upper limit: the loop ends at the first free number, so a leftover .part
    // file is stepped over and not overwritten.
    for (unsigned n = 0;; ++n) {
        const std::string candidate = stem + std::to_string(n) + ".part";
        if (!plat::fs::exists(candidate)) return candidate;
    }
}

// The transcript's session, released when it goes.
class Session {
public:
    // Without a session manager, or when the session cannot be opened, get() returns null; each
    // user of this class has to test it before reading.
    explicit Session(const std::string& path)
        : m_sessions(RqxGetTranscriptManager()),
          m_file(m_sessions ? m_sessions->OpenSession(path.c_str(), nullptr) : nullptr) {}
    ~Session() {
        // A non-null m_file implies that m_sessions was there to open it, so one test is enough.
        if (m_file) m_sessions->CloseSession(m_file);
    }
    // A copy would close the same session a second time.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    CTXFile* get() const { return m_file; }

private:
    // Must stay declared before m_file. Members are initialised in the order of their declaration,
    // and opening the file already reads this pointer.
    CTXSessionMgr* m_sessions;
    CTXFile* m_file;
};

// An empty path stands for a missing bundle manager; the writers pass it on and report the open or
// copy that fails.
std::string transcriptPath(const CContentId& id) {
    CBundleManager* bundles = GetBundleManager();
    return bundles ? bundles->GetTranscriptPath(id) : std::string();
}

}  // namespace

bool CTxOpsUI::IsSaveKindAvailable(int kind) {
    // Asked anew at each call, so the answer follows the registration and can change while the
    // program runs. A number outside the SaveKind values is reported as unavailable below.
    if (kind == kPtf || kind == kSbf || kind == kMdb) return GetCaseExport() != nullptr;
    return kind == kScrivex || kind == kAscii || kind == kScrivexXml || kind == kRtf || kind == kBinderXml;
}

std::string CTxOpsUI::KindNotAvailableText(int kind) {
    char text[160];
    // The result is cut at 159 characters if a format name should ever make it longer; snprintf
    // still ends it with a zero.
    std::snprintf(text, sizeof text, kKindNotAvailable, CTranscriptSaveAsDlg::FormatName(kind).c_str());
    return text;
}

// Each forbidden character is replaced by exactly one '_', so "A/B: C?" becomes "A_B_ C_" with its
// length and spaces kept. Nothing is trimmed, and an empty title stays empty.
std::string CTxOpsUI::DefaultFileName(const std::string& title) {
    std::string name = title;
    for (char& c : name)
        if (std::string_view("<>:\"/\\|*?").find(c) != std::string_view::npos) c = '_';
    return name;
}

// The record stores its switches as integers, and any value other than zero counts as on. Digits,
// position, margin and gap are passed on as the numbers they are.
PlainTextLayout CTxOpsUI::LayoutFromSettings(const SSaveTXAsRecord& r) {
    PlainTextLayout layout;
    layout.zeroPadPageNumbers = r.m_nZeroPad != 0;
    layout.pageNumberDigits = r.m_nZeroPadSize;
    layout.pageNumberPosition = r.m_nPageLocation;
    layout.showLabels = r.m_nTimestamps != 0;
    layout.labelsInFront = r.m_nTimestampLeft != 0;
    layout.doubleSpacing = r.m_nDoubleSpace != 0;
    layout.formFeeds = r.m_nPageBreak != 0;
    layout.leftMargin = r.m_nLeftMargin;
    layout.gap = r.m_nTextLeader;
    layout.forceNumbers = r.m_nForceNums != 0;
    layout.headerAndFooter = r.m_nHdrFtr != 0;
    return layout;
}

bool CTxOpsUI::SaveTranscriptAs(int kind, const CContentId& id, ui::Window* parent) {
    if (!parent) parent = ui::mainWindow();
    const std::string path = transcriptPath(id);
    std::string decryptPath = path;
    // The gate comes before the save dialog, so a transcript that stays locked does not first make
    // the user choose a name.
    if (!IsTranscriptUnlocked(path, decryptPath, parent, false, nullptr)) return false;

    CBundleManager* bundles = GetBundleManager();
    CPubBundleTranscript record;
    if (!bundles || !bundles->GetCurrentBundle()->GetTranscript(id, record)) {
        ui::messageBox(kNoTranscript);
        return false;
    }

    CTranscriptSaveAsDlg dialog(kind, DefaultFileName(record.m_strTitle), parent);
    if (dialog.doModal() != ui::IDOK) return false;
    // The user may have changed the type in the dialog, so from here on this value decides and no
    // longer the kind the command started with. The dialog's filter numbers therefore have to
    // match SaveKind.
    const int chosen = dialog.filterIndex();
    const std::string target = dialog.pathName();

    if (!IsSaveKindAvailable(chosen)) {
        // Told before any file is touched.
        ui::messageBox(KindNotAvailableText(chosen));
        return false;
    }
    if (plat::fs::sameFile(target, path)) {
        // A copy of a transcript onto itself is the file as it is; any other format would
        // replace the transcript it reads.
        if (chosen == kScrivex) return true;
        VXLogPPErrorF("Refused to save the transcript %s over itself", path.c_str());
        ui::messageBox(kUnableToSave);
        return false;
    }
    // The case exporters get the real target: they write through a temporary name of their
    // own, and the video file beside a PTF takes the target's stem.
    if (chosen == kPtf) return SaveTranscriptAsPtf(id, target, parent);
    if (chosen == kSbf) return SaveTranscriptAsSbf(id, target, parent);
    if (chosen == kMdb) return SaveAsSanctionMdb(id, target, parent, false);
    // Just the five kinds known to RunWriter arrive here: unknown ones were refused above, and the
    // exporters' kinds have already returned.
    return WriteThroughTemporary(chosen, id, target, parent);
}

bool CTxOpsUI::SaveTranscriptAsPtf(const CContentId& id, const std::string& target, ui::Window* parent) {
    // The lambda holds id and target by reference, so it has to be run before this call returns
    // and must not be stored for later.
    return RunCaseExport(KindNotAvailableText(kPtf), parent,
                         [&](ICaseExport& exporters, CExportProgressDlg* progress) {
                             return exporters.ExportPtf(id, target, progress);
                         });
}

bool CTxOpsUI::SaveTranscriptAsSbf(const CContentId& id, const std::string& target, ui::Window* parent) {
    return RunCaseExport(KindNotAvailableText(kSbf), parent,
                         [&](ICaseExport& exporters, CExportProgressDlg* progress) {
                             return exporters.ExportSbf(id, target, progress);
                         });
}

bool CTxOpsUI::WriteThroughTemporary(int kind, const CContentId& id, const std::string& target,
                                     ui::Window* parent) {
    // The existing target stays until its replacement is complete.
    const std::string temporary = temporaryBeside(target);
    // Set up before the writer runs, so a failed writer and a failed replacement both clean up.
    // The existence test is needed because a writer can fail before it has created the file.
    ScopeGuard removeTemporary([&] {
        if (plat::fs::exists(temporary)) plat::fs::removeFile(temporary);
    });
    // No message here: the writers tell the user about their own failures, and a second box would
    // repeat them.
    if (!RunWriter(kind, id, temporary, parent)) return false;
    if (const int error = plat::fs::replaceFile(temporary, target); error != 0) {
        VXLogPPErrorF("Could not replace %s (error %d)", target.c_str(), error);
        ui::messageBox(kUnableToSave);
        return false;
    }
    return true;
}

// Here the target is the temporary name, not the file the user chose. An exporter kind would fall
// to the default and fail, which is why SaveTranscriptAs sends those elsewhere first.
bool CTxOpsUI::RunWriter(int kind, const CContentId& id, const std::string& target, ui::Window* parent) {
    switch (kind) {
        case kScrivex:
            return SaveTranscriptAsScrivex(id, target, parent);
        case kAscii:
            return SaveTranscriptAsAscii(id, target, parent);
        case kScrivexXml:
            return SaveTranscriptAsScrivexXml(id, target, parent);
        case kBinderXml:
            return SaveTranscriptAsBinderXml(id, target, parent);
        case kRtf:
            return SaveTranscriptAsRtf(id, target, parent);
        default:
            return false;
    }
}

bool CTxOpsUI::SaveTranscriptAsScrivex(const CContentId& id, const std::string& target, ui::Window*) {
    CKvoWaitCursor wait;
    // The file is copied as it stands, without a session or any conversion.
    if (const int error = plat::fs::copyFile(transcriptPath(id), target, false); error != 0) {
        VXLogPPErrorF("Could not copy the transcript to %s (error %d)", target.c_str(), error);
        ui::messageBox(kUnableToSave);
        return false;
    }
    return true;
}

bool CTxOpsUI::SaveTranscriptAsAscii(const CContentId& id, const std::string& target, ui::Window*) {
    CSimpleFileWrapper file;
    // The file is created before the transcript is opened. If the session then fails, the file
    // left behind is the temporary one, which the guard in WriteThroughTemporary removes.
    if (!file.Open(target, CSimpleFileWrapper::modeCreate | CSimpleFileWrapper::modeWrite |
                               CSimpleFileWrapper::typeText)) {
        ui::messageBox(kUnableToCreate);
        return false;
    }
    Session session(transcriptPath(id));
    if (!session.get()) {
        ui::messageBox(kUnableToOpen);
        return false;
    }
    CKvoWaitCursor wait;
    const bool written = WriteAllPagesAsText(*session.get(), file, LayoutFromSettings(SaveTXAsRecord()));
    // A failed write must not pass for a saved file.
    if (!file.Close() || !written) {
        VXLogPPErrorF("Writing the text copy %s failed", target.c_str());
        ui::messageBox(kUnableToSave);
        return false;
    }
    return true;
}

bool CTxOpsUI::SaveTranscriptAsScrivexXml(const CContentId& id, const std::string& target, ui::Window*) {
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (!file) {
        ui::messageBox(kUnableToCreate);
        return false;
    }
    // Covers the early return below. It looks at the variable itself and not at a copy, so setting
    // file to null after the explicit close disarms it.
    ScopeGuard closeFile([&] {
        if (file) std::fclose(file);
    });
    Session session(transcriptPath(id));
    if (!session.get()) {
        ui::messageBox(kUnableToOpen);
        return false;
    }
    CKvoWaitCursor wait;
    CBinData xml;
    // A failed conversion skips the write, and a short write counts as a failure because the
    // number of bytes written must equal the length.
    bool written = CTXToXML().ConvertToMemory(xml, 0, session.get()) &&
                   std::fwrite(xml.GetData(), 1, static_cast<std::size_t>(xml.GetLength()), file) ==
                       static_cast<std::size_t>(xml.GetLength());
    // The close writes the last bytes: its failure is a failed write.
    written = std::fclose(file) == 0 && written;
    // Without this the guard would close the same stream a second time.
    file = nullptr;
    if (!written) {
        VXLogPPErrorF("Writing the transcript XML %s failed", target.c_str());
        ui::messageBox(kUnableToSave);
        return false;
    }
    return true;
}

bool CTxOpsUI::SaveTranscriptAsBinderXml(const CContentId& id, const std::string& target, ui::Window*) {
    CKvoWaitCursor wait;
    // This writer works from the path and opens no session here; the id goes along so that the
    // exporter knows which transcript of the bundle it is.
    if (!ExportTranscriptXml(transcriptPath(id), id, target)) {
        ui::messageBox(kUnableToSave);
        return false;
    }
    return true;
}

bool CTxOpsUI::SaveTranscriptAsRtf(const CContentId& id, const std::string& target, ui::Window*) {
    Session session(transcriptPath(id));
    if (!session.get()) return false;
    CKvoWaitCursor wait;
    // The writer tells the user itself why a file could not be written.
    return CTxRtfWriter().ExportToRtf(*session.get(), target);
}

}  // namespace cui
