// A Sanction database through the import wizard's own reader, as the wizard reads one chosen on
// its input page: opened, its transcript rows written as the text the text import reads, its
// particulars (case, witness, date, first page, page length) taken, the text converted with the
// wizard's answers to the converter's questions, and the video synchronisation written beside
// it. The wizard has no window here; its message boxes and dialogs are answered as Enter does.
// Whatever the file holds, a refusal says why, a transcript read has a page length the readers
// take and reads back with the pages the wizard counted, and the wizard leaves nothing behind.
#include <QCoreApplication>
#include <QEvent>
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/files/XErrHandler.h"
#include "importlib/api/TxImportData.h"
#include "importlib/readers/PageLimit.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/ui/TestDriver.h"
#include "search/db/MardaneDB.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzTranscripts.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/container/NumberedLine.h"

namespace fuzz {

namespace {

// The main wizard as the variant that takes Sanction databases: every input type let through.
class SanctionWizard : public impora::CTZTxImportWiz {
public:
    SanctionWizard()
        : impora::CTZTxImportWiz(nullptr, nullptr, nullptr, nullptr, nullptr, 0, "Tessaly", 1, 0, "",
                                 nullptr) {}
    int FilterAllowableTypes(int type) override { return type; }
};

}  // namespace

void fuzzWizardSanction(const std::uint8_t* data, std::size_t size) {
    // Files are whole pages; larger inputs only repeat what smaller ones reach.
    if (size > (std::size_t(4) << 20)) return;
    ensureGuiApplication();
    // A file that does not open is tried again after pauses of a second, as a database on a
    // share may be busy; the retries stay, the pauses would only slow the run.
    static const bool noPauses = [] {
        CMardaneDB::SetSleepFunction([](unsigned) {});
        return true;
    }();
    (void)noPauses;
    Workspace workspace;
    const std::string path = workspace.writeInput("deposition.mdb", data, size);
    plat::ui::TestDriver user;
    XErrClearError();
    {
        SanctionWizard wizard;
        CTxImportData record;
        record.m_eType = CTxImportData::eTxSanction;
        record.m_sInputFile = path;
        record.m_sFileName = "deposition.mdb";
        wizard.m_ImportData.assign(1, record);
        bool notify = false;
        const int read = wizard.ReadOneTranscript(wizard.m_ImportData[0], notify, false);
        FUZZ_CHECK(read == 0 || read == 1);
        if (read == 0) {
            // The reason is recorded for a host without a window, or the user was told.
            FUZZ_CHECK(*XErrGetErrorName() != '\0' || !user.messageBoxes().empty());
        } else {
            // The database's text and the transcript read from it.
            FUZZ_CHECK(wizard.m_ImportData.size() == 2);
            FUZZ_CHECK(IsReadableLinesPerPage(wizard.m_nLinesPerPage));
            FUZZ_CHECK(wizard.m_nPageCount >= 1 &&
                       static_cast<std::size_t>(wizard.m_nPageCount) <= kMaxTranscriptPages);
            const std::filesystem::path finished = workspace.inputFolder() / "read.ptx";
            const int pages = finishAndReadBack(
                wizard.m_strRawTranscript, finished,
                [](const CNumberedLine& line) { FUZZ_CHECK(line.GetText().size() < std::size_t(1) << 20); });
            if (pages >= 0) FUZZ_CHECK(pages == wizard.m_nPageCount);
            std::error_code ignored;
            std::filesystem::remove(finished, ignored);
        }
    }
    // The wizard's windows go by deleteLater, which only an event loop carries out: deleted here,
    // each input's, or a long run would grow by them until it ran out of memory.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    XErrClearError();
}

}  // namespace fuzz
