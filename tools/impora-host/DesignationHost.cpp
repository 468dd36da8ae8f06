// The host of the designations wizard. The library leaves reading the file to its host: this
// one reads a comma-separated file of designations, one a row, and offers the designation types
// it met there.
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "importlib/api/DesignationsWizard.h"
#include "platform/fs/FileSystem.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/sheet/WizardSheet.h"
#include "tools/impora-host/DesignationCsv.h"
#include "tools/impora-host/ImporaHost.h"
#include "tools/impora-host/WizardRunners.h"

namespace imporahost {

namespace {

// Swatch colours (0x00BBGGRR) of the types, in the order the file names them; solid fills.
constexpr int kColours[] = {0x0000C0, 0xC00000, 0x008000, 0x0080C0, 0x800080, 0x808000};
constexpr int kSolid = 6;

class DesignationsHost : public IImportDesignations {
public:
    explicit DesignationsHost(std::ostream& out) : m_out(out) {}

    int m_imported = 0;
    bool m_finished = false;

    bool ParseFile(const char* path, IDesignationRecordHandler* handler, int firstRowHasNames,
                   impora::CTxItemReviewPage*) override {
        m_types.clear();
        std::ifstream in(plat::fs::hostName(path != nullptr ? path : ""), std::ios::binary);
        // A file that does not open may be held by another program: returning without starting
        // the progress lets the wizard say so and offer to try again.
        if (!in) return false;
        std::stringstream text;
        text << in.rdbuf();
        std::string refusal;
        const std::vector<std::vector<std::string>> rows = ReadCsvRows(text.str(), &refusal, path);
        if (!refusal.empty()) {
            // The file was read and would be refused the same way again: the user is told why,
            // once, and the progress started tells the wizard that the file was read, so that it
            // adds no box of its own and offers no retry.
            VXLogPPWarnF("Input refused: %s", refusal.c_str());
            plat::ui::messageBox(refusal, "", plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
            handler->InitProgress(0);
            return false;
        }
        handler->InitProgress(static_cast<int>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto record = std::make_unique<SDesignationRecord>();
            if (!(i == 0 && firstRowHasNames != 0) && ToDesignation(rows[i], *record)) {
                if (!record->m_Items.empty())
                    record->m_Items.front().m_nId = TypeId(record->m_Items.front().m_strName);
            } else {
                // A heading row, or one that names no designation: handed over as it stands.
                *record = SDesignationRecord{};
                record->m_RawFields = rows[i];
            }
            if (!handler->OnAddRecord(record.get(), 1)) break;
            // The wizard owns the record now.
            record.release();
            if (handler->IsCancelled()) break;
        }
        return true;
    }

    bool ImportRecords(std::vector<SDesignationRecord*>& records,
                       SDesignationImportOptions* options) override {
        m_finished = true;
        for (SDesignationRecord* record : records) {
            if (record == nullptr || !record->m_RawFields.empty()) continue;
            std::vector<SDesignationItem> items = record->m_Items;
            if (options != nullptr && !options->m_Chosen.empty() &&
                (options->m_nMode == 2 || (options->m_nMode == 0 && items.empty())))
                items = {options->m_Chosen.front()};
            const std::string note = options != nullptr && options->m_bDiscardNotes ? "" : record->m_strNote;
            m_out << "designation\t" << Field(record->m_strTranscript) << '\t' << record->m_nStartPage << ':'
                  << record->m_nStartLine << '\t' << record->m_nEndPage << ':' << record->m_nEndLine << '\t'
                  << (items.empty() ? "" : Field(items.front().m_strName)) << '\t' << Field(note) << '\n';
            ++m_imported;
        }
        m_out.flush();
        return true;
    }

    // The types are those of the file; there is nothing to manage here.
    bool ChooseItems(std::vector<SDesignationItem>&) override { return true; }

    int GetTypeCount() override { return static_cast<int>(m_types.size()); }

    bool GetType(int index, int* id, std::string* name, int* colour, int* hatch) override {
        if (index < 0 || index >= GetTypeCount()) return false;
        if (id != nullptr) *id = index + 1;
        if (name != nullptr) *name = m_types[static_cast<std::size_t>(index)];
        if (colour != nullptr) *colour = kColours[static_cast<std::size_t>(index) % std::size(kColours)];
        if (hatch != nullptr) *hatch = kSolid;
        return true;
    }

    void OnLeaveReview() override {}

private:
    // The type's id, from 1 in the order of first mention (names compared exactly).
    int TypeId(const std::string& name) {
        for (std::size_t i = 0; i < m_types.size(); ++i)
            if (m_types[i] == name) return static_cast<int>(i) + 1;
        m_types.push_back(name);
        return static_cast<int>(m_types.size());
    }

    std::ostream& m_out;
    std::vector<std::string> m_types;
};

}  // namespace

int RunDesignationsWizard(const HostOptions& options, std::ostream& out, std::ostream&) {
    DesignationsHost callbacks(out);
    int result = 0;
    {
        CDesignationsWiz wizard(&callbacks, nullptr, false);
        if (!options.files.empty()) wizard.SetFile(plat::fs::fromHost(options.files.front()).c_str());
        wizard.ResetPages();
        // The wizard's messages come under its title (its first page's).
        plat::ui::setDefaultCaption("Transcript Designations File");
        result = wizard.DoModal();
    }
    return result == plat::ui::kIdWizFinish && callbacks.m_finished && callbacks.m_imported > 0 ? kExitDone
                                                                                                : kExitNotAll;
}

}  // namespace imporahost
