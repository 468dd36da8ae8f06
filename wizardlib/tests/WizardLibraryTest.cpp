/*
 * Checks the wizard library from the side of a host program. One test lists the shared library's
 * dynamic symbols with nm and matches each against a table of permitted types, then looks for a
 * sample of members a host needs. The others pass import records back and forth and run the
 * library's document dialog, with a test driver answering it from a handler registered before the
 * dialog opens.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "shell/kit/frame/HelpFile.h"
#include "wizardlib/api/DocPropDialogs.h"
#include "wizardlib/dialogs/DocPropDlg.h"
#include "wizardlib/dialogs/ResearchPropertiesDlg.h"
#include "wizardlib/records/DataImportData.h"

namespace {

// The dynamic symbols the library defines, demangled.
std::vector<std::string> exportedNames() {
    std::vector<std::string> names;
    const std::string command = std::string("nm -D --defined-only -C '") + WIZARD_LIBRARY_FILE + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // A failed start gives an empty list, which the calling test reports as a failure.
    if (!pipe) return names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // A line has the form "address type name". With a 16-digit address the spaces are at 16
        // and 18, so the name starts at 19. Only the first two spaces split the line, because
        // demangled names contain spaces themselves.
        const std::size_t first = text.find(' ');
        const std::size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
        if (second != std::string::npos) names.push_back(text.substr(second + 1));
    }
    pclose(pipe);
    return names;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    // Searching backwards from position 0 can only match at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

// The classes the library exports and the host interfaces they take.
const char* const kApi[] = {"CDataImportData",
                            "CKeyfactImportData",
                            "KEYFACTIMPORTPROPERTIES",
                            "IItemDataGroupDlgFn",
                            "CNoItemDataGroupDlgFn",
                            "ICustPropDefCollection",
                            "ICharacterCache",
                            "ICharacterCtlr",
                            "OleDateTime",
                            "TZFC",
                            "LString",
                            "CDocPropDlg",
                            "CPleadingPropDlg",
                            "CResearchPropertiesDlg",
                            "CVantorProperties",
                            "SDefinition",
                            "SMessage",
                            "ItemNoteData",
                            "ItemDateData",
                            "ItemDocData",
                            "ItemLibData",
                            "ItemAnnotation",
                            "loadfile",
                            "CLoadFileConstants",
                            "CLSPDataStore",
                            "CLoadFileDataStore",
                            "CLoadFileMarker",
                            "CKnownLoadFileMarkers",
                            "CLoadFileColumn",
                            "CLoadFileLSPData",
                            "CLoadFileMgr",
                            "CLoadFileParser",
                            "CLoadFileContentProperty",
                            "CLoadFileContentProcessor",
                            "CLoadFileImportState",
                            "CWizardSheet",
                            "IContentPropertySettings",
                            "IWizardFileValidate",
                            "CFileOpenDialog",
                            "CDataImportWizard",
                            "CPubDataImportWizard",
                            "CPleadingsImportWizard",
                            "CResearchWizard",
                            "CKeyFactImportWizard"};

// Compares whole names, so a type that merely begins like a listed one is not accepted.
bool isApi(const std::string& id) {
    for (const char* type : kApi)
        if (id == type) return true;
    return false;
}

// Decides whether one demangled symbol may be exported. It accepts toolchain symbols, then members
// of API classes, then the API types themselves, and last standard library instantiations that
// name no foreign type. The name is taken by value because a leading "vtable for " or similar is
// cut off on the way.
bool allowed(std::string name) {
    // Symbols added by the linker and the sanitizers, which a build may contain whatever the
    // library's code is.
    for (const char* own : {"_init", "_fini", "_edata", "_end", "__bss_start", "__asan", "___asan",
                            "__odr_asan", "__ubsan", "__sancov", "__sanitizer"})
        if (startsWith(name, own)) return true;
    bool typeInfo = false;
    for (const char* prefix : {"vtable for ", "typeinfo for ", "typeinfo name for ", "non-virtual thunk to "})
        if (startsWith(name, prefix)) {
            // Remembered because the cut removes the prefix, and the function type check below
            // applies to type information only.
            typeInfo = std::string(prefix).find("typeinfo") != std::string::npos;
            name = name.substr(std::string(prefix).size());
        }
    // A member of an API class (its arguments may be standard types).
    const std::size_t scope = name.find("::");
    // Only the part before the first parenthesis is searched for std:: and plat::, so
    // CDataImportData::SetTitle may take a std::string. The text before the first "::" must be an
    // API name exactly.
    const std::string head = name.substr(0, name.find('('));
    if (scope != std::string::npos && isApi(name.substr(0, scope)) &&
        head.find("std::") == std::string::npos && head.find("plat::") == std::string::npos)
        return true;
    // Reached by names without a member part: "vtable for CWizardSheet" has been cut to
    // "CWizardSheet" by now. CreateDocPropDialogs is the one free function allowed by name.
    if (isApi(name) || startsWith(name, "CreateDocPropDialogs()")) return true;
    // The standard library's instantiations over the API types only.
    const bool library =
        name.find("std::") != std::string::npos || name.find("__gnu_cxx::") != std::string::npos;
    // Lets through type information for a function signature, such as "void (CDataImportData&)",
    // which names no standard type but is still judged by the scan below.
    const bool functionType = typeInfo && name.find(" (") != std::string::npos;
    if (!library && !functionType) return false;
    if (name.find("plat::") != std::string::npos) return false;
    // Every type named is an API type or a type nested in one ("CLoadFileContentProcessor::RowMessage").
    bool afterApi = false;
    // Walks through the name one identifier at a time; both branches move i forward themselves.
    for (std::size_t i = 0; i < name.size();) {
        if (std::isalpha(static_cast<unsigned char>(name[i])) || name[i] == '_') {
            std::size_t j = i;
            while (j < name.size() && (std::isalnum(static_cast<unsigned char>(name[j])) || name[j] == '_'))
                ++j;
            const std::string id = name.substr(i, j - i);
            // An identifier counts as nested when "::" stands directly before it and the previous
            // identifier was accepted. In "std::vector<CLoadFileContentProcessor::RowMessage>" the
            // processor is in the table, so RowMessage passes; the ">" then ends the chain.
            const bool nested = afterApi && i >= 2 && name.compare(i - 2, 2, "::") == 0;
            // Only identifiers with a leading capital are judged. Words such as std, vector or int
            // pass, while a capitalised type outside the table rejects the whole symbol.
            if (std::isupper(static_cast<unsigned char>(id[0])) && !isApi(id) && !nested) return false;
            afterApi = isApi(id) || nested;
            i = j;
        } else {
            if (name[i] != ':') afterApi = false;
            ++i;
        }
    }
    return true;
}

}  // namespace

TEST(WizardLibrary, ExportsOnlyItsApi) {
    const std::vector<std::string> names = exportedNames();
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(names.empty()) << "nm gave nothing for " << WIZARD_LIBRARY_FILE;
    // EXPECT rather than ASSERT, so one run reports every symbol that does not belong.
    for (const std::string& name : names) EXPECT_TRUE(allowed(name)) << name;
    // A sample of the members a host calls, each an export of its own.
    for (const char* member : {"CDataImportData::CDataImportData()",
                               "CDataImportData::~CDataImportData()",
                               "CDataImportData::CDataImportData(CDataImportData const&)",
                               "CDataImportData::Init()",
                               "CDataImportData::GetTitle",
                               "CDataImportData::SetValdicURL(",
                               "CDataImportData::PushDocData(",
                               "CDataImportData::KeyfactImportData(CKeyfactImportData*)",
                               "CKeyfactImportData::SetProperty(",
                               "ICharacterCache::ParseNameString(",
                               "CLoadFileMgr::Init(",
                               "CLoadFileParser::ReadRow(",
                               "CLoadFileContentProcessor::ProcessRow(",
                               "CLoadFileImportState::IsValidAutoLoadFile(",
                               "CLoadFileDataStore::k_arrLSPDataStore",
                               "CWizardSheet::GetFileExtension(",
                               "CWizardSheet::ClearAndSetData(",
                               "CFileOpenDialog::CFileOpenDialog(",
                               "CFileOpenDialog::GetCustomFilterDescription(",
                               "CDataImportWizard::CDataImportWizard(",
                               "CDataImportWizard::Init(",
                               "CPubDataImportWizard::SetTranscriptList(",
                               "CPleadingsImportWizard::Init(",
                               "CResearchWizard::Init()",
                               "CKeyFactImportWizard::CKeyFactImportWizard("}) {
        bool found = false;
        for (const std::string& name : names) found = found || startsWith(name, member);
        EXPECT_TRUE(found) << member;
    }
}

TEST(WizardLibrary, RecordsCrossBetweenHostAndLibrary) {
    std::vector<CDataImportData> records;
    for (int i = 0; i < 10; ++i) {
        CDataImportData r;
        r.SetTitle("item " + std::to_string(i), false);
        r.SetResearchEvent("event");
        r.KeyfactImportData(new CKeyfactImportData);
        // Stores a copy, and r is destroyed at the end of the round, so the checks below read what
        // the copy constructor carried over. Growth of the vector relocates earlier records as
        // well.
        records.push_back(r);
    }
    EXPECT_EQ(records[9].GetTitle(), "item 9");
    EXPECT_EQ(records[1].GetResearchEvent(), "event");
    EXPECT_NE(records[1].KeyfactImportData(), nullptr);
    // Runs the destructors of all ten records inside the test, including what they do with the key
    // fact objects allocated here.
    records.clear();
}

// A host with its own window layer runs the library's dialog: its test driver answers it.
TEST(WizardLibrary, HostRunsTheReadOnlyDocumentDialogUnderItsOwnDriver) {
    plat::ui::ensureApplication();
    plat::ui::TestDriver driver;
    std::string caption;
    bool closeShown = false;
    driver.onNextDialog([&](plat::ui::Dialog& d) {
        caption = d.text();
        closeShown = d.control(4063).isVisible();
        d.control(4063).click();
        // The click on control 4063 has already ended the dialog; DoModal returns IDCANCEL, not
        // this -1.
        return -1;
    });
    const std::vector<std::string> none;
    CDocPropDlg dialog(1, 0, "Exhibit 12", "Letter", "Smith", "Jones", "", "",
                       OleDateTime(0.0, OleDateTime::null), 0, true, none, none, none, true, false,
                       std::make_shared<CNoItemDataGroupDlgFn>(), nullptr, nullptr, false, nullptr);
    EXPECT_EQ(dialog.DoModal(), plat::ui::IDCANCEL);
    EXPECT_EQ(caption, "Document Properties (Read-Only)");
    EXPECT_TRUE(closeShown);

    // The viewer's properties command runs the same dialog through the registered service.
    SDocPropDialogArgs args;
    args.name = "Exhibit 13";
    args.dateIsNull = true;
    args.readOnly = true;
    driver.onNextDialog([&](plat::ui::Dialog& d) {
        caption = d.text();
        EXPECT_EQ(d.itemText(4031), "Exhibit 13");
        // No button is clicked this time: the value returned by the handler becomes the dialog's
        // result.
        return plat::ui::IDCANCEL;
    });
    EXPECT_EQ(CreateDocPropDialogs()->RunDocPropDialog(args), plat::ui::IDCANCEL);
    EXPECT_EQ(caption, "Document Properties (Read-Only)");
}

// The kit's help file is the host's in every copy of the kit: the library's dialog looks for the
// file the host set.
TEST(WizardLibrary, LibraryHelpUsesTheHostsHelpFile) {
    plat::ui::ensureApplication();
    plat::ui::TestDriver driver;
    // The file must not exist, because the test recognises the path by the error message that
    // quotes it.
    SetHelpFilePath("/nonexistent/host-help.htm");
    driver.onNextDialog([](plat::ui::Dialog& d) {
        // The driver passes the base type. The cast is unchecked and holds because the only dialog
        // opened here is the CDocPropDlg below.
        static_cast<CDocPropDlg&>(d).DoHelp();
        return plat::ui::IDCANCEL;
    });
    const std::vector<std::string> none;
    CDocPropDlg dialog(1, 0, "Exhibit 12", "", "", "", "", "", OleDateTime(0.0, OleDateTime::null), 0, true,
                       none, none, none, true, false, nullptr, nullptr, nullptr, false, nullptr);
    // The result is ignored; the message box raised by DoHelp while the dialog was open is what
    // counts.
    dialog.DoModal();
    // ASSERT stops the test here if there is no message, since the next line reads element 0.
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Failed to locate help file /nonexistent/host-help.htm");
    // The path outlives this test, so it is replaced to keep later tests from seeing it.
    SetHelpFilePath("");
}
