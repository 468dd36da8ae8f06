/*
 * Saves transcripts that were read earlier, with one path for a lone record, one for types 0 and
 * 15, and a loop with progress for the rest. Failures go into a record's m_sError, not into the
 * result, which is true only when the user cancelled.
 */
#include "importlib/wizard/variants/QXMMultiSummaryPage.h"

#include <string>

#include "devkit/VXLogger.h"
#include "foundation/process/Progress.h"
#include "importlib/wizard/TXImportWizard.h"

namespace impora {

namespace {

constexpr const char* kSignature = "int __thiscall CQXMMultiSummaryPage::OnNextEntry(void)";
constexpr const char* kSaveFailed = "Error saving output transcript.";
constexpr const char* kCanceled = "Operation canceled";

}  // namespace

bool CQXMMultiSummaryPage::ImportInputs(int type) {
    CTXImportWizard* wizard = Wizard();
    std::vector<CTxImportData>& records = wizard->m_ImportData;
    if (records.size() == 1) {
        if ((type == 1 || (type >= 4 && type <= 8)) && wizard->SaveTranscript(records.front()) == 0)
            records.front().m_sError = kSaveFailed;
        return false;
    }
    if (records.empty()) return false;
    // Sizes 0 and 1 have returned above, so records[1] exists. Only that record is saved here,
    // while a failure is noted on the first one.
    if (type == 0 || type == 15) {
        if (wizard->SaveTranscript(records[1]) == 0) records.front().m_sError = kSaveFailed;
        return false;
    }
    uicore::IProgress* progress = wizard->Callbacks() ? wizard->Callbacks()->GetProgress() : nullptr;
    if (progress != nullptr) {
        progress->Begin("Import Transcripts", static_cast<int>(records.size()));
        progress->SetMessage(type == 1 ? "Saving transcript" : "Reading transcript");
        LogLocated("Initializing import progress for " + std::to_string(records.size()) + " transcripts",
                   "QXMSummaryPage", 0, kSignature);
    }
    bool cancelled = false;
    for (CTxImportData& record : records) {
        // The loop runs on after a cancel so that the remaining records get marked too. If Step
        // refuses at the third of five records, the first two stay as they are and records 3 to 5
        // read as cancelled.
        if (cancelled) {
            record.m_sError = kCanceled;
            continue;
        }
        if (progress != nullptr) {
            if (!progress->Step(1)) {
                LogLocated("Import cancelled.", "QXMSummaryPage", 0, kSignature);
                cancelled = true;
                record.m_sError = kCanceled;
                continue;
            }
            progress->SetDetail(record.m_sTitle.empty() ? record.m_sFileName.c_str()
                                                        : record.m_sTitle.c_str());
        }
        // A record whose read failed has nothing of its own to save; it keeps its error.
        if (!record.m_sError.empty()) continue;
        if (wizard->SaveTranscript(record) == 0) record.m_sError = kSaveFailed;
    }
    return cancelled;
}

}  // namespace impora
