/*
 * Holds the work the import wizard's pages share, from recognising the chosen files to reporting
 * the outcome, and sets up the page where files are chosen. The records in the wizard's
 * m_ImportData carry the data: SetupFilelist classifies the first one, then converts or reads it
 * or leaves that for later. ImportInputs saves or reads what remains, and OnNextEntry hands the
 * records to the host's callbacks, reports failures, fills the summary and empties the list. The
 * type in m_nImportFileType steers these steps, and preparing a package or bundle can change it,
 * so it has to be fetched again afterwards.
 */
#include "importlib/wizard/TXWizPage.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bundle/model/Bundle.h"
#include "bundle/model/BundleElements.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/files/StdFolders.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileSys.h"
#include "foundation/process/Progress.h"
#include "foundation/text/GuidHolder.h"
#include "importlib/readers/PageLimit.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/TxFileType.h"
#include "importlib/wizard/WizardResources.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;

namespace impora {

namespace {

// Serves as a marker as well as a text: OnNextEntry and ReportFailures compare a record's m_sError
// with it, so records cancelled this way are told from failed ones.
constexpr const char* kOperationCanceled = "Operation canceled";

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Accepts both kinds of separator and drops the last one: "C:\in\a.txt" gives "C:\in", and a bare
// "a.txt" gives an empty text.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string collapseDoubledSeparators(std::string path) {
    // The search starts at index 1 so that the leading pair of a network path survives:
    // "\\srv\\in" becomes "\\srv\in". Each pass removes one character and searches again, which
    // also shrinks longer runs.
    for (std::size_t at; (at = path.find("\\\\", 1)) != std::string::npos;) path.erase(at, 1);
    for (std::size_t at; (at = path.find("//")) != std::string::npos;) path.erase(at, 1);
    return path;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Puts the value in place of the first "%s" by cutting the text, not through printf, so a percent
// sign in a file name stays as it is. A format without the placeholder comes back unchanged.
std::string formatted(const char* format, const std::string& value) {
    const std::string text = format;
    const std::size_t at = text.find("%s");
    return at == std::string::npos ? text : text.substr(0, at) + value + text.substr(at + 2);
}

// Whether a DOCTYPE names a DTD of the 2001 bundle formats.
bool namesOldBundleDtd(const std::string& name, const std::string& declaration) {
    // The declaration is lowered because the DTD names below are written in lower case. Document
    // name and DTD must belong to the same pair, so a "Bundle" that names the index DTD does not
    // match.
    const std::string text = lower(declaration);
    return (plat::text::equalNoCase(name, "Bundle") &&
            text.find("bundle2001_12_12.dtd") != std::string::npos) ||
           (plat::text::equalNoCase(name, "BundleIndex") &&
            text.find("bundleindex2001_12_11.dtd") != std::string::npos);
}

// A bundle read view that refuses the document types of the 2001 formats, also instead of
// repairing a document whose old DTD is not installed.
class CVersionLimitBundle : public CBundle {
public:
    explicit CVersionLimitBundle(const std::string& path) : CBundle(path, true) {}
    // PrepareBundle compares the error of a caught exception with this same word, ignoring case,
    // to decide whether to show kOldBundleText. The two spellings have to stay in step.
    std::string FilterDoctypeName(const XmlNodePtr& doctype, const std::string& name) override {
        return namesOldBundleDtd(name, doctype.xml()) ? "Deprecated"
                                                      : CBundle::FilterDoctypeName(doctype, name);
    }
    // False declines the repair of an old document; other documents, and a missing one, go to the
    // base class.
    bool FixDoctype() override {
        const XmlDocumentPtr* document = GetDocument();
        if (document != nullptr && namesOldBundleDtd(document->doctypeName(), document->doctype().xml()))
            return false;
        return CBundle::FixDoctype();
    }
};

constexpr const char* kOldBundleText =
    "This bundle is from a Zevudezir version older than version 3.0,\nand is in an unsupported format. The "
    "bundle "
    "cannot be imported.";

}  // namespace

// Two ids may share one pair of texts, and updateCompleted matters for 337 alone. An id without a
// case falls through to the placeholder pair at the end, so a new page needs its own entry.
std::pair<std::string, std::string> PageHeaderTexts(unsigned templateId, bool updateCompleted) {
    switch (templateId) {
        case 205:
            return {"Advanced Repagination",
                    "Select the appropriate options to reformat the imported transcript"};
        case 211:
            return {"Security Options", "Select any necessary security options"};
        case 333:
        case 1468:
            return {"Transcript File", "Select the transcript file to import"};
        case 334:
            return {"Import Details", "Match the starting page and lines per page to the transcript layout"};
        case 335:
            return {"Transcript Contents", "Please confirm the sections for this transcript"};
        case 337:
            if (updateCompleted) return {"Update Completed", ""};
            return {"Import Summary", "To import another transcript, click Again"};
        case 339:
            return {"Import Wizard", "Follow the wizard to import a transcript"};
        case 340:
            return {"Import Confirm", "Make sure that the imported transcript matches the original"};
        case 341:
        case 1469:
            return {"Transcript Properties", "Add the transcript details"};
        case 343:
            return {"Create File", "Select the file type and save location"};
        case 351:
            return {"Advanced Options", "Enter line number details"};
        case 352:
            return {"Advanced Options", "Enter page number and header/footer details"};
        case 1466:
            return {"Transcript Theme", "Select the theme for the transcript"};
        default:
            return {"Heading text", "Subheading text goes here"};
    }
}

// Formats in two passes: the first measures, the second writes. With the format "Page %d" and the
// value 12 the first returns 7 and the text is made 7 characters long. The arguments must match
// the placeholders of the resource text, which the compiler cannot check. An unknown id, an empty
// result or a formatting error gives an empty text.
std::string LoadFormattedString(int id, ...) {
    const std::optional<std::string> format = ui::res::loadString(id);
    if (!format) return {};
    va_list args;
    va_start(args, id);
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves the original
    // for the writing pass.
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format->c_str(), copy);
    va_end(copy);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    // The extra one is the terminating zero, which vsnprintf writes over the string's own
    // terminator.
    if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format->c_str(), args);
    va_end(args);
    return text;
}

// CTXWizPage --------------------------------------------------------------------------------

CTXWizPage::CTXWizPage(unsigned dialogId, bool update) : CTZWizardPage(dialogId, true), m_bUpdate(update) {
    EnsureImporaResources();
    // Both conditions are needed: the completed heading belongs to the summary page of an update,
    // while the summary of a plain import keeps its hint about Again.
    const auto [title, subtitle] = PageHeaderTexts(dialogId, dialogId == IDD_SUMMARY_PAGE && update);
    setHeaderTitle(title);
    setHeaderSubTitle(subtitle);
}

CTXWizPage::~CTXWizPage() = default;

// Gives null when the page has no sheet or its sheet is of another class. Helpers that use the
// result untested, such as RefuseSelection and ImportInputs, rely on their caller having checked
// it.
CTXImportWizard* CTXWizPage::Wizard() const {
    return dynamic_cast<CTXImportWizard*>(GetSheet());
}

void CTXWizPage::OnCancel() {
    if (CTZWizardSheet* sheet = GetSheet()) sheet->endDialog(ui::IDCANCEL);
}

void CTXWizPage::ComplainAboutNoSig(bool& notify) {
    if (CTXImportWizard* wizard = Wizard()) wizard->ComplainAboutNoSig(notify);
}

// Chooses between Next and Finish from the page that would follow, so it has to run again whenever
// the type or a choice that affects GetNextPageId changes.
void CTXWizPage::UpdateWizardButtons() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return;
    // A page set up afresh takes Enter to Next (or Finish) again after a refusal made it Back.
    if (wizard->defaultButton() == ui::kIdWizBack) wizard->setDefaultButton(ui::kIdWizNext);
    const int next = GetNextPageId();
    const int type = wizard->GetImportFileType();
    // Types 5, 7 and 8 do not finish early, even when the wizard is set to; for them the following
    // page decides.
    const bool finishEarly = wizard->m_bFinishEarly && type != 5 && type != 7 && type != 8;
    if (next == CPageTypes::eSummaryPage || next == -1 || finishEarly) {
        wizard->control(ui::kIdWizNext).setText(LoadFormattedString(IDS_FINISH));
        // Without m_bFinishEarly the Next button itself bears the Finish label and keeps its
        // state. With it, the separate Finish button takes over.
        if (wizard->m_bFinishEarly) {
            EnableNext(false);
            EnableFinish(true);
        }
    } else {
        EnableFinish(false);
        EnableNext(true);
        wizard->control(ui::IDCANCEL).setText(LoadFormattedString(IDS_CANCEL));
        wizard->control(ui::kIdWizNext).setText(LoadFormattedString(IDS_NEXT));
    }
}

// Fills the missing witness names from the title and builds the full name from them. The title
// "Smith, John, Vol. 2" gives last name "Smith", first name "John" and witness "Smith, John".
void DeriveWitnessName(CTXAuxData& aux) {
    auto trim = [](const std::string& text) {
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos) return std::string();
        return text.substr(first, text.find_last_not_of(" \t") - first + 1);
    };
    // A last name already present wins: the title is then not consulted, not even for a missing
    // first name.
    if (aux.m_strWitnessLast.empty() && !aux.m_strTxTitle.empty()) {
        const std::string& title = aux.m_strTxTitle;
        const std::size_t comma = title.find(',');
        // Without a comma the position is npos, and the whole title becomes the last name.
        aux.m_strWitnessLast = trim(title.substr(0, comma));
        if (aux.m_strWitnessFirst.empty() && comma != std::string::npos) {
            const std::size_t next = title.find(',', comma + 1);
            aux.m_strWitnessFirst = trim(
                title.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1));
        }
    }
    // "Transcript" is the default title that DefaultTitleFromFile looks for, not a person's name,
    // so it must not become the witness. The whole name has to match: "Transcript of Smith" stays.
    if (plat::text::equalNoCase(aux.m_strWitnessLast, "transcript")) aux.m_strWitnessLast.clear();
    const std::string first = trim(aux.m_strWitnessFirst);
    // When both names are empty, m_strWitness keeps the value it had.
    if (!aux.m_strWitnessLast.empty() || !first.empty()) {
        // Without a first name the witness is the last name alone, not "Smith, ".
        aux.m_strWitness = first.empty()                  ? aux.m_strWitnessLast
                           : aux.m_strWitnessLast.empty() ? first
                                                          : aux.m_strWitnessLast + ", " + first;
    }
    // The cut comes after the joining because two names that fit can be too long together: 100 and
    // 60 characters with the separator make 162 and are cut to 127.
    for (std::string* name : {&aux.m_strWitness, &aux.m_strWitnessFirst, &aux.m_strWitnessLast})
        if (name->size() > 127) name->resize(127);
}

// Classifies the first record alone and stores the type in the record, in the wizard and, as a
// text flag, in the page. The result -1 stands for an unrecognised file, but also for a missing
// wizard or an empty list, in which case nothing is stored.
int CTXWizPage::DetectInputType() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr || wizard->m_ImportData.empty()) return -1;
    CTxImportData& first = wizard->m_ImportData.front();
    const int type = wizard->TxFileType(first.m_sInputFile.c_str());
    first.m_eType = static_cast<CTxImportData::ETxFileTypes>(type);
    wizard->m_nImportFileType = type;
    m_bTextInput = type == CTxImportData::eTxAscii ? 1 : 0;
    return type;
}

void CTXWizPage::CancelWizard() {
    // Posts a press of Cancel where OnCancel ends the dialog directly, so the calling method can
    // return before the wizard closes.
    if (CTZWizardSheet* sheet = GetSheet()) sheet->postMessage(kMsgPressButton, ui::IDCANCEL);
}

bool CTXWizPage::CanImportTogether() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return true;
    return CTxFileTypes::CanImportTogether(wizard->m_ImportData,
                                           [wizard](const char* path) { return wizard->TxFileType(path); });
}

void CTXWizPage::ShowInputList() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return;
    std::vector<CTxImportData>& records = wizard->m_ImportData;
    // A single input is shown with its full path and classified right away. Several are shown as
    // quoted names without folders, and those of unrecognised type are left out of the text but
    // stay in the list.
    if (records.size() == 1) {
        control(CTXOpenPage::kIdPath).setText(records.front().m_sInputFile);
        DetectInputType();
    } else {
        std::string text;
        for (const CTxImportData& record : records)
            if (wizard->TxFileType(record.m_sInputFile.c_str()) != -1)
                text += "\"" + record.m_sFileName + "\" ";
        // Lower case for display only: the records keep the names as chosen.
        control(CTXOpenPage::kIdPath).setText(lower(text));
    }
    // The defaults come after the detection because they go by type, and the buttons come last
    // because they go by the page that now follows.
    SetDefaultsForType();
    UpdateWizardButtons();
}

// Emptying the list makes the next attempt start from a new choice. It also invalidates references
// into the records, so callers return at once, passing on the 0 as their own result.
int CTXWizPage::RefuseSelection(const std::string& text) {
    CTxFileTypes::RecordRefusal(text);
    XErrShowError();
    Wizard()->m_ImportData.clear();
    return 0;
}

void CTXWizPage::DefaultTitleFromFile() {
    CTxImportData& first = Wizard()->m_ImportData.front();
    CTXAuxData& aux = first.GetAuxData();
    // Replaces the default title and no other, so a title that was set stays. The text after the
    // last dot goes: "Smith.v2.txt" gives "Smith.v2". The list must not be empty.
    if (aux.m_strTxTitle != "Transcript") return;
    std::string name = first.m_sFileName;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    aux.m_strTxTitle = name.substr(0, 255);
}

// Checks the chosen inputs, sets the options of the first and prepares it as its type demands. The
// result 1 lets the wizard go on, 0 keeps the user on the page. Refusals of the input itself
// mostly empty the list, whereas a missing update option leaves it as it is.
int CTXWizPage::SetupFilelist() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return 0;
    ui::WaitCursor wait;
    std::vector<CTxImportData>& records = wizard->m_ImportData;
    updateData(true);
    const bool several = records.size() > 1;
    bool notify = m_bNotifyNotSigned != 0;
    // A zero member means that the stored setting decides, with true as its default; otherwise the
    // stored value is not read. The local flag is written back at the end, after the calls below
    // had a chance to change it.
    if (m_bNotifyNotSigned == 0) {
        bool stored = true;
        ReadBool("NotifyNotSigned", stored, true);
        m_bNotifyNotSigned = 1;
        notify = stored;
    }
    if (records.empty()) return 0;
    const int type = DetectInputType();
    const CTxImportData& first = records.front();
    // Three causes get their own message: a folder, a path that does not exist, and a file that is
    // there but not recognised. The texts are built from the record before RefuseSelection
    // discards it.
    if (type == -1) {
        if (!first.m_sInputFile.empty() && plat::fs::isDirectory(first.m_sInputFile))
            return RefuseSelection(kMsgInputIsDirectory);
        if (!plat::fs::exists(first.m_sInputFile)) return RefuseSelection(kMsgInputMissing);
        return RefuseSelection(CTxFileTypes::NotValidText(first.m_sFileName, first.m_sInputFile));
    }
    if (several && !CanImportTogether()) return RefuseSelection(kMsgCannotImportTogether);
    {
        // The name is the system's text: the file system sees its host form.
        std::ifstream probe(plat::fs::hostName(first.m_sInputFile), std::ios::binary);
        // Recognising the type does not prove that the file can be opened, so that is tried before
        // any work starts. The enclosing block closes the probe again before the readers need the
        // file.
        if (!probe) {
            XErrSetError("XERR_FILEOPEN", ("Unable to open the file " + first.m_sInputFile + ".").c_str());
            XErrShowError();
            // As after every refusal, the next name typed is a new input, not this one again.
            records.clear();
            return 0;
        }
    }
    if (m_bEnteredByBack == 0)
        WriteString("OpenPath", collapseDoubledSeparators(folderOf(first.m_sInputFile)).c_str());
    // This refusal comes after the folder was stored, so the folder of a refused case file is
    // still remembered.
    if (type == CTxImportData::eTxCaseFile) return RefuseSelection(kMsgCaseFile);

    CTxImportData& head = records.front();
    // Outside mode 2 the import takes in every part: the first group of bits is set, the second
    // cleared, and other bits keep their values. In mode 2 the whole value is built anew from the
    // page's choices.
    if (wizard->GetMode() != 2) {
        head.m_nOptions |= 0x1 | 0x2 | 0x4 | 0x20 | 0x100;
        head.m_nOptions &= ~(0x8u | 0x10u | 0x40u | 0x80u | 0x200u);
    } else {
        // Starts from 0x10, which the other branch clears. The first five tests add a bit for a
        // chosen part, the last four a bit for a count of zero. With text and exhibits chosen,
        // nothing else, and no count at zero, the value is 0x10 + 0x1 + 0x2 = 0x13.
        std::uint32_t options = 0x10;
        if (m_bReplaceText) options |= 0x1;
        if (m_bImportExhibits) options |= 0x2;
        if (m_bImportAnnotations) options |= 0x4;
        if (m_bImportSummary) options |= 0x20;
        if (m_bImportDesignations) options |= 0x100;
        if (m_nExhibitLinks == 0) options |= 0x80;
        if (m_nAnnotations == 0) options |= 0x8;
        if (m_nSummary == 0) options |= 0x40;
        if (m_nDesignations == 0) options |= 0x200;
        head.m_nOptions = options;
        if (!m_bReplaceText && !m_bImportExhibits && !m_bImportAnnotations && !m_bImportDesignations) {
            // The records stay in the list, so the user can tick an option and press Next again
            // without choosing the file anew.
            ui::messageBox("You must select at least one update option.", "", plat::msgbox::MB_OK);
            return 0;
        }
    }
    int current = type;
    if (current == CTxImportData::eTxBundleXml || current == CTxImportData::eTxBundlePackage ||
        current == CTxImportData::eTxBundleUnpacked) {
        if (PrepareBundle(notify) == 0) {
            LogLocated("CTzTxOpenPage::OnNextExit(): Failed to import or update bundle", "TXIMPDLG", 0,
                       "int __thiscall CTXWizPage::SetupFilelist(void)");
            m_bNotifyNotSigned = notify ? 1 : 0;
            return 0;
        }
        // PrepareBundle may have changed the wizard's type, for instance from packed to unpacked,
        // so the local copy is refreshed before the choice below.
        current = wizard->m_nImportFileType;
    }
    int result = 1;
    static const int kReadNow[] = {0, 1, 4, 6, 7, 15, 17, 18};
    const bool readNow = std::find(std::begin(kReadNow), std::end(kReadNow), current) != std::end(kReadNow);
    // Several records, or a type outside the list, are not read yet; later pages do that. A bundle
    // prepared above has gained a record for each transcript it holds, so it comes this way too.
    if (records.size() > 1 || !readNow) {
        if (current == CTxImportData::eTxAscii) {
            // The page count is tested before the signature question, so the user is not asked
            // about a file that is then refused.
            if (!WithinPageLimit(records)) {
                XErrShowError();
                records.clear();
                return 0;
            }
            wizard->ComplainAboutNoSig(notify);
            DefaultTitleFromFile();
        } else if (current == CTxImportData::eTxPts) {
            DefaultTitleFromFile();
        }
        EnableBack(true);
    } else {
        switch (current) {
            case CTxImportData::eTxTvxPackage: {
                // The name is copied because the preparation receives the record list and may
                // change it, while the refusal text still needs the name.
                const std::string name = records.front().m_sFileName;
                // A leftover error would be taken by ExplainRefusal for the reason of this
                // refusal, so it is cleared before the attempt.
                XErrClearError();
                result = PrepareTvxPackage(notify);
                // A refusal empties the record list, so that Next again starts from the input.
                if (result == 0) {
                    ExplainRefusal(name);
                    records.clear();
                }
                m_bNotifyNotSigned = notify ? 1 : 0;
                return result;
            }
            case CTxImportData::eTxPtf:
            case CTxImportData::eTxXml:
                wizard->ComplainAboutNoSig(notify);
                result = wizard->ReadOneTranscript(records.front(), notify, false);
                break;
            case CTxImportData::eTxBinary:
                result = wizard->ReadOneTranscript(records.front(), notify, false);
                break;
            case CTxImportData::eTxSanction: {
                const std::string name = records.front().m_sFileName;
                XErrClearError();
                result = wizard->ReadOneTranscript(records.front(), notify, false);
                // For this type the signature is raised after a successful read; the neighbouring
                // cases that raise it do so beforehand.
                if (result != 0) wizard->ComplainAboutNoSig(notify);
                if (result == 0) ExplainRefusal(name);
                break;
            }
            case CTxImportData::eTxTrn:
                wizard->ComplainAboutNoSig(notify);
                result = wizard->PrepareTrnTranscript(records.front());
                break;
            default: {
                wizard->ComplainAboutNoSig(notify);
                std::string path = records.front().m_sInputFile;
                result = wizard->PrepareDocTranscript(path, records.front());
                // The text read is the wizard's conversion: the record keeps the user's file.
                if (result != 0 && !records.empty() && records.front().m_sInputFile != path)
                    records.front().m_sUserFile = path;
                // The limit can be tested only now, because the record has to point to the
                // converted text before its pages can be counted.
                if (result != 0 && !WithinPageLimit(records)) result = 0;
                break;
            }
        }
        if (result == 0) {
            XErrShowError();
            records.clear();
        } else {
            // Readers may return other nonzero values; the caller gets a plain 1.
            result = 1;
        }
    }
    m_bNotifyNotSigned = notify ? 1 : 0;
    return result;
}

// A text transcript with more pages than a transcript holds is refused here, before the minutes
// its layout analysis and its import would take on so long a text, with the reader's own words.
bool CTXWizPage::WithinPageLimit(const std::vector<CTxImportData>& records) {
    for (const CTxImportData& record : records) {
        // A count equal to the limit is still accepted. The first record above it ends the check
        // with its error recorded but not shown, so the caller has to call XErrShowError.
        if (CountTextPages(plat::fs::hostName(record.m_sInputFile)) <= kMaxTranscriptPages) continue;
        RecordTooManyPages(record.m_sFileName.empty() ? record.m_sInputFile : record.m_sFileName);
        return false;
    }
    return true;
}

void CTXWizPage::DefaultToBackAfterRefusal() {
    // Enter after the refusal's OK must not start the refused work again.
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return;
    // Back counts only when the button exists and is enabled. Otherwise Cancel becomes the
    // default, so Enter still does not repeat the work.
    const bool back = wizard->control(ui::kIdWizBack).isValid() && wizard->control(ui::kIdWizBack).isEnabled();
    wizard->setDefaultButton(back ? ui::kIdWizBack : ui::IDCANCEL);
}

// A package or database that no reader explained is refused with its name, so that the user is
// never left on the input page without a word.
void CTXWizPage::ExplainRefusal(const std::string& fileName) {
    // A reader's own error is more exact than the general sentence below, so it takes precedence.
    // This works only if the caller cleared old errors before the attempt.
    if (XErrGetHandler().HasError()) {
        XErrShowError();
        return;
    }
    XErrSetError(
        "XERR_FILEGENERIC",
        ("The file " + fileName + " cannot be imported: no transcript could be read from it.").c_str());
    XErrShowError();
}

// Unpacks the package into the record list and reads its transcript. Afterwards the first record
// is either a TRN transcript itself or stands for the package, with the transcript in the second.
// Some failures return 0 without a message; SetupFilelist then explains the refusal.
int CTXWizPage::PrepareTvxPackage(bool& notify) {
    CTXImportWizard* wizard = Wizard();
    std::vector<CTxImportData>& records = wizard->m_ImportData;
    // A copy, since the records it comes from are handed over for change in the same call.
    std::string path = records.front().m_sInputFile;
    if (wizard->PrepareTvxTranscript(path, records) == 0 || records.empty()) {
        XErrShowError();
        return 0;
    }
    if (records.front().m_eType == CTxImportData::eTxTrn) {
        // From this point the package counts as a TRN input, so later steps that go by the
        // wizard's type treat it as one.
        wizard->m_nImportFileType = CTxImportData::eTxTrn;
        wizard->ComplainAboutNoSig(notify);
        if (wizard->PrepareTrnTranscript(records.front()) == 0) {
            XErrShowError();
            return 0;
        }
        return 1;
    }
    if (records.front().m_bFlag1 == 0) wizard->ComplainAboutNoSig(notify);
    if (records.size() < 2) return 0;
    // A text transcript needs this extra step before it can be read; other types go straight to
    // the read.
    if (records[1].m_eType == CTxImportData::eTxAscii &&
        wizard->PreparseTvxAsciiTranscript(records[1].m_sInputFile.c_str()) == 0)
        return 0;
    if (wizard->ReadOneTranscript(records[1], notify, false) == 0) {
        XErrShowError();
        return 0;
    }
    // Done after the read, so that a title found while reading can serve the package as well.
    if (records.front().m_sTitle.empty()) records.front().m_sTitle = records[1].m_sTitle;
    return 1;
}

// Opens a bundle, unpacking it first if needed, and appends a blank record for each transcript
// behind the record of the bundle itself. An import ends there. An update must come down to one
// transcript, which is read at once.
int CTXWizPage::PrepareBundle(bool& notify) {
    CTXImportWizard* wizard = Wizard();
    std::vector<CTxImportData>& records = wizard->m_ImportData;
    int type = wizard->m_nImportFileType;
    bool fromPackage = false;
    if (type == CTxImportData::eTxBundlePackage) {
        std::string path = records.front().m_sInputFile;
        if (wizard->PreparePtzTranscript(path, records) == 0) {
            XErrShowError();
            return 0;
        }
        // From here a package is handled like an unpacked bundle. The flag keeps its origin, which
        // the update needs to choose the transcript and to restore the type.
        type = CTxImportData::eTxBundleUnpacked;
        wizard->m_nImportFileType = type;
        fromPackage = true;
    }
    try {
        std::string loadError;
        std::unique_ptr<CBundle> bundle;
        {
            auto loaded = std::make_unique<CVersionLimitBundle>(records.front().m_sInputFile);
            const bool ok = loaded->Load(records.front().m_sInputFile);
            if (ok && loaded->GetKind() == 6) {
                // Even a bundle that loads with the expected kind is refused as an old format when
                // it has exhibits at this place in its tree.
                if (XMLDoc::SelectNodes(loaded->GetDocumentElement(), "Case/BundleSet/BundleExhibit")
                        .length() > 0) {
                    records.front().m_sError = "BADBUNDLE";
                    ui::messageBox(kOldBundleText, "", plat::msgbox::MB_OK);
                    return 0;
                }
                bundle = std::move(loaded);
            } else {
                // The error text is kept even if the user proceeds, because a later refusal of the
                // update still quotes it.
                loadError = loaded->GetLastError();
                const int answer = ui::messageBox(
                    "The file you have selected cannot be validated.\r\nDo You want to proceed?", "",
                    plat::msgbox::MB_YESNO | plat::msgbox::MB_ICONWARNING);
                if (answer == ui::IDYES) {
                    bundle = std::move(loaded);
                } else {
                    records.front().m_sError = "BADBUNDLE";
                    std::string text = "Unable to open bundle.";
                    // The system's text is compared in lower case and replaced by a plainer one
                    // about a locked file; other errors are shown as they are.
                    if (lower(loadError).find("the process cannot access the file because it is being used "
                                              "by another process") != std::string::npos)
                        loadError =
                            "The file is locked. For example, someone else may be importing the file at the "
                            "same "
                            "time.";
                    if (!loadError.empty()) text += "\r\n\r\n" + loadError;
                    ui::messageBox(text, "", plat::msgbox::MB_OK);
                    return 0;
                }
            }
        }
        const bool update = (records.front().m_nOptions & CTxImportData::kIsUpdate) != 0;
        // A bundle accepted in spite of a failed load counts as having no transcripts, so
        // GetTranscriptCount is not called on it.
        int count = bundle->IsLoaded() ? bundle->GetTranscriptCount() : 0;
        std::unique_ptr<CBundleTranscript> chosen;
        // A package with several transcripts can still serve an update if one of them is the
        // transcript being updated. It is looked up by its key, and its name must agree too,
        // ignoring case.
        if (update && fromPackage && count > 1) {
            std::string key;
            std::string name;
            wizard->GetSyncingTxInfo(key, name);
            chosen = bundle->GetTranscriptByGUID(key);
            if (!chosen || !plat::text::equalNoCase(chosen->GetName(), name)) {
                ui::messageBox(
                    formatted("Cannot find updated transcript (%s) in the bundle.\n\nPlease verify "
                              "correct transcript is in the bundle.\n\nUpdate cancelled.",
                              name),
                    "", plat::msgbox::MB_OK);
                CancelWizard();
                return 0;
            }
            // The choice is made, so the checks below treat the package as if it held one
            // transcript.
            count = 1;
        }
        if (update && count > 1) {
            ui::messageBox("You cannot update from a bundle that contains more than one transcript.", "",
                           plat::msgbox::MB_OK);
            return 0;
        }
        // An update needs the one transcript: a bundle that yielded none cannot be updated from.
        if (update && count == 0) {
            records.front().m_sError = "BADBUNDLE";
            std::string text = "Unable to open bundle.";
            if (!loadError.empty()) text += "\r\n\r\n" + loadError;
            ui::messageBox(text, "", plat::msgbox::MB_OK);
            return 0;
        }
        // A bundle with three transcripts leaves four records: the bundle at index 0 and the
        // transcripts at 1 to 3. Growing the list may move the records, which is why front() is
        // called afresh each time and no reference is kept.
        for (int i = 0; i < count; ++i) records.emplace_back();
        if (!update) return 1;
        if (!chosen) chosen = bundle->GetTranscript(0);
        if (!chosen) return 0;
        if (fromPackage) {
            // Undoes the change to the unpacked type made above, so later steps see the type the
            // user chose.
            type = CTxImportData::eTxBundlePackage;
            wizard->m_nImportFileType = type;
        }
        std::string path;
        std::string locatorType;
        chosen->GetLocator(path, locatorType);
        // A relative locator means nothing without the bundle's own location, so it is resolved
        // before the path goes into the record.
        if (plat::text::equalNoCase(locatorType, "Relative"))
            path = ResolveRelativeBundlePath(path, locatorType, bundle.get());
        records[1].m_sInputFile = path;
        // The bundle's record and the transcript's record carry the same GUID, so either
        // identifies the transcript being updated.
        records.front().m_sTranscriptGuid = chosen->GetGUID();
        records[1].m_sTranscriptGuid = chosen->GetGUID();
        if (type != 1 && type != 2 && type != 16 && notify) wizard->ComplainAboutNoSig(notify);
        if (wizard->ReadOneTranscript(records[1], notify, false) == 0) {
            XErrShowError();
            return 0;
        }
        return 1;
    } catch (CVXException* error) {
        // The exception arrives as a pointer that this handler owns, so its error is examined
        // before the object is deleted.
        const bool deprecated = plat::text::equalNoCase(error->GetError(), "deprecated");
        delete error;
        if (deprecated) ui::messageBox(kOldBundleText, "", plat::msgbox::MB_OK);
        return 0;
    }
}

// Reads and saves the inputs the earlier pages left; true when the user cancelled the progress.
bool CTXWizPage::ImportInputs(int type) {
    // A single record was read by an earlier page and at most needs saving. Of several, depending
    // on the type, either the second is saved or all are read in turn. Failures to save are put
    // into a record's m_sError, not returned; the return value tells of a cancel alone.
    CTXImportWizard* wizard = Wizard();
    std::vector<CTxImportData>& records = wizard->m_ImportData;
    bool notify = true;
    bool cancelled = false;
    if (records.size() == 1) {
        DeriveWitnessName(records.front().GetAuxData());
        static const int kSaved[] = {1, 4, 5, 6, 7, 8};
        if (std::find(std::begin(kSaved), std::end(kSaved), type) != std::end(kSaved) &&
            wizard->SaveTranscript(records.front()) == 0)
            records.front().m_sError = "Error saving output transcript.";
    } else if (!records.empty()) {
        if (type == 0 || type == 15) {
            // The transcript is the second record, but its error goes to the first, which stands
            // for the whole input.
            if (records.size() > 1 && wizard->SaveTranscript(records[1]) == 0)
                records.front().m_sError = "Error saving output transcript.";
        } else if (type == 1 || type == 4 || type == 6 || type == 8) {
            // The host may offer no progress. The records are then read without one, and the user
            // has no way to cancel between them.
            uicore::IProgress* progress = wizard->Callbacks() ? wizard->Callbacks()->GetProgress() : nullptr;
            if (progress != nullptr) {
                progress->Begin("Import Transcripts", static_cast<int>(records.size()));
                progress->SetMessage("Reading transcript");
                LogLocated(
                    "Initializing import progress for " + std::to_string(records.size()) + " transcripts",
                    "TXIMPDLG", 0, "int __thiscall CTXWizPage::OnNextEntry(void)");
            }
            for (CTxImportData& record : records) {
                // Once cancelled, the records not read are marked so, never passed on as imported.
                if (cancelled) {
                    record.m_sError = kOperationCanceled;
                    continue;
                }
                if (progress != nullptr) {
                    // The step comes before the read, so a cancel also covers the current record:
                    // if it comes at the second of three, the first has been read and the other
                    // two are marked.
                    if (!progress->Step(1)) {
                        LogLocated("Import cancelled.", "TXIMPDLG", 0,
                                   "int __thiscall CTXWizPage::OnNextEntry(void)");
                        cancelled = true;
                        record.m_sError = kOperationCanceled;
                        continue;
                    }
                    progress->SetDetail(record.m_sTitle.empty() ? record.m_sFileName.c_str()
                                                                : record.m_sTitle.c_str());
                }
                wizard->ReadOneTranscript(record, notify, true);
            }
        }
    }
    return cancelled;
}

// Completes the import when the page is entered. The order matters: the records are first read or
// saved, then passed to the host, which may add errors, then reported and listed, and cleared
// last.
bool CTXWizPage::OnNextEntry() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return true;
    VXLogPPDebug("int __thiscall CTXWizPage::OnNextEntry(void)");
    // Both buttons are off while the work runs, so the user cannot leave a half-finished import
    // through them.
    EnableBack(false);
    EnableNext(false);
    wizard->SetGroups();
    std::vector<CTxImportData>& records = wizard->m_ImportData;
    const int type = wizard->m_nImportFileType;
    const bool cancelled = ImportInputs(type);
    // The host's update callback gets the records next, so the GUID is taken over from the
    // transcript's own data before that call.
    if (wizard->GetMode() == 2 && type != 2 && type != 16 && !records.empty()) {
        records.front().m_sTranscriptGuid = CGuid(records.front().GetAuxData().m_guidTx).ToString();
    }
    // Without callbacks the result stays 1, and the import counts as accepted.
    int result = 1;
    if (ITxWizardCallbacks* callbacks = wizard->Callbacks()) {
        result = wizard->GetMode() == 2 ? callbacks->UpdateFinished(wizard, records)
                                        : callbacks->ImportFinished(wizard, records);
    }
    // A failed update concerns one transcript, so its error text is shown by itself in place of
    // the list of failed files.
    if (wizard->GetMode() == 2 && result == 0 && !records.empty() && !records.front().m_sError.empty()) {
        ui::messageBox(records.front().m_sError, "", plat::msgbox::MB_OK);
    } else {
        if (cancelled || (!records.empty() && records.front().m_sError == kOperationCanceled))
            ui::messageBox("The operation was canceled.", "", plat::msgbox::MB_OK);
        ReportFailures();
    }
    FillSummaryList(type);
    // The user's own files only: for a text the wizard converted a document into, the document.
    wizard->m_RetryInputs.clear();
    const std::string temporary = GetTempFolderPath();
    for (const CTxImportData& record : records) {
        const std::string& own = record.m_sUserFile.empty() ? record.m_sInputFile : record.m_sUserFile;
        // A file can be retried if the host reported it as existing, it is still on disk and it is
        // no folder. The rfind from position 0 tests for a prefix, which leaves out files in the
        // temporary folder, as these do not belong to the user.
        if (record.ItemExists() && plat::fs::exists(own) && !plat::fs::isDirectory(own) &&
            (temporary.empty() || own.rfind(temporary, 0) != 0))
            wizard->m_RetryInputs.push_back(own);
    }
    // The temporary files go after the existence checks above, and the records after everything
    // that reads them.
    wizard->CleanupTempFiles();
    records.clear();
    return true;
}

// Names the records the host found in its case and those that failed, each under its own
// sentence, in one message; records not read after a cancel are left out.
void CTXWizPage::ReportFailures() {
    std::vector<std::string> existing;
    std::vector<std::string> failed;
    for (const CTxImportData& record : Wizard()->m_ImportData) {
        // Records without an error need no mention, and cancelled ones were covered by the message
        // in OnNextEntry.
        if (record.m_sError.empty() || record.m_sError == kOperationCanceled) continue;
        (record.ItemExists() ? existing : failed).push_back(record.m_sFileName);
    }
    std::string text;
    if (existing.size() == 1)
        text = formatted("The file %s already exists in the case and cannot be imported again.", existing[0]);
    else if (existing.size() > 1)
        text = formatted("The files %s already exist in the case and cannot be imported again.",
                         joined(existing));
    std::string failure;
    if (failed.size() == 1)
        failure = formatted("Import failed for the file: %s", failed[0]);
    else if (failed.size() > 1)
        failure = formatted("Import failed for the following files: %s", joined(failed));
    // A blank line parts the sentences when both occur. If A exists already and B and C failed,
    // the first sentence names A and the second "B, C". With neither, no message appears.
    if (!failure.empty()) text += (text.empty() ? "" : "\n\n") + failure;
    if (!text.empty()) ui::messageBox(text, "", plat::msgbox::MB_OK);
}

// Lists the records that succeeded and logs the errors of the others. It has to run before
// OnNextEntry clears the records.
void CTXWizPage::FillSummaryList(int type) {
    ui::ListView* list = SummaryList();
    CTXImportWizard* wizard = Wizard();
    const std::vector<CTxImportData>& records = wizard->m_ImportData;
    if (list == nullptr) return;
    list->deleteAllItems();
    auto addRow = [list](int index, const std::string& name, int first, int pages, int lines) {
        // Records with errors get no row, so an index can lie beyond the end of the list. If
        // record 1 of 0 to 2 failed, record 2 is inserted at row 1.
        const int row = list->insertItem(std::min(index, list->itemCount()), name);
        list->setItemText(row, 1, std::to_string(first));
        list->setItemText(row, 2, std::to_string(pages));
        list->setItemText(row, 3, std::to_string(lines));
    };
    auto logError = [](const std::string& text) {
        LogLocated("CTXMultiSummaryPage::OnNextEntry: " + text, "TXIMPDLG", 0,
                   "int __thiscall CTXMultiSummaryPage::OnNextEntry(void)");
    };
    if (type == 0) {
        if (records.empty()) return;
        // For this type the first record stands for the whole input, so there is at most one row.
        const CTxImportData& first = records.front();
        if (!first.m_sError.empty())
            logError(first.m_sError);
        else
            addRow(0, first.m_sFileName, first.m_nFirstPage, first.m_nPages, first.m_nLinesPerPage);
    } else if (type == 2 || type == 16) {
        // Each record supplies its own row; one without a file name, such as a blank record, is
        // passed over.
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (!records[i].m_sError.empty())
                logError(records[i].m_sError);
            else if (!records[i].m_sFileName.empty())
                addRow(static_cast<int>(i), records[i].m_sFileName, records[i].m_nFirstPage,
                       records[i].m_nPages, records[i].m_nLinesPerPage);
        }
    } else {
        // The figures come from the wizard's summary lines, matched to the records by position.
        // The loop ends with the shorter of the two, so neither is read past its end.
        const std::vector<sMultiSummary> lines = wizard->m_MultiSummary;
        for (std::size_t i = 0; i < lines.size() && i < records.size(); ++i) {
            if (!records[i].m_sError.empty())
                logError(records[i].m_sError);
            else
                addRow(static_cast<int>(i), lines[i].m_sTitle, lines[i].m_nFirstPage, lines[i].m_nPages,
                       lines[i].m_nLinesPerPage);
        }
    }
}

// CTXOpenPage -------------------------------------------------------------------------------

CTXOpenPage::CTXOpenPage(int value, bool update)
    : CTXWizPage(update ? IDD_OPEN_PAGE_UPDATE : IDD_OPEN_PAGE, update), m_nValue(value) {
    SetPageId(CPageTypes::eOpenPage);
    onCommand(kIdBrowse, [this] { Browse(); });
}

// Loads the stored settings into the wizard and fits the page to the mode. The base class comes
// first, so that its set-up is done when the controls are used.
bool CTXOpenPage::onInitDialog() {
    CTXWizPage::onInitDialog();
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return false;
    std::uint32_t value = 0;
    ReadDWord("KeepLog", value, 0);
    wizard->m_bKeepLog = static_cast<int>(value);
    std::string log;
    // Used when no LogFileName is stored: a file in the application data folder common to all
    // users.
    const std::string defaultLog =
        (std::filesystem::path(GetCommonAppDataFolder()) / "impwizrd.log").string();
    ReadString("LogFileName", log, defaultLog.c_str(), 260);
    wizard->m_strLogFile = log;
    ReadDWord("FindStructure", value, 1);
    wizard->m_bStructure = static_cast<int>(value);
    // The box says the opposite of the setting: a FindStructure of 1 leaves it clear, 0 ticks it.
    item<ui::Button>(kIdNoSections).setCheck(value == 0 ? 1 : 0);
    if (wizard->GetMode() == 0) {
        // Mode 0 overrides the setting read above, so this has to follow it. The options that do
        // not apply are hidden, and BinaryMode is not read.
        wizard->m_bStructure = 0;
        control(kIdNoSections).enable(false);
        control(kIdNoSections).show(false);
        control(kIdOptions).show(false);
        control(kIdLogging).show(false);
    } else {
        ReadDWord("BinaryMode", value, 0);
        wizard->m_bBinaryInput = static_cast<int>(value);
    }
    // The path box is tied to both upper corners and grows with the page, while the browse button
    // is tied to the right one and moves without changing its width.
    Anchors().setAnchor(kIdPath, ui::kAnchorTopLeft, ui::kAnchorTopRight);
    Anchors().setAnchor(kIdBrowse, ui::kAnchorTopRight, ui::kAnchorTopRight);
    control(kIdPath).setFocus();
    // False tells the dialog that the focus has been set, so it does not move it to the first
    // control.
    return false;
}

}  // namespace impora
