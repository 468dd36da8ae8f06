/*
 * Checks the import library from the side of a program linked to it: which dynamic symbols it
 * exports, and whether its records survive copying when the host made them. For the exports, nm's
 * listing is cut down to demangled names, each name goes through a filter of permitted ones, and
 * the same names are searched for a few that must be present. So neither a stray symbol nor the
 * loss of one of those entries goes unnoticed. The second test needs no listing: it copies one
 * record and compares what the copies hold.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "importlib/api/PtfData.h"
#include "importlib/api/TxImportData.h"

namespace {

// The dynamic symbols the library defines, demangled.
std::vector<std::string> exportedNames() {
    // A pipe that cannot be opened and an nm that prints no symbols both end as an empty list. The
    // caller has to take empty as a failure, or its loop over the names would pass without
    // checking one.
    std::vector<std::string> names;
    const std::string command = std::string("nm -D --defined-only -C '") + IMPORA_LIBRARY_FILE + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // "<address> <type> <name>"
        const std::size_t first = text.find(' ');
        const std::size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
        // In "0000000000001139 T foo(int, char)" the two blanks stand at 16 and 18, so the name is
        // taken from 19 on and keeps the blanks within it. A line with fewer than two blanks is
        // skipped.
        if (second != std::string::npos) names.push_back(text.substr(second + 1));
    }
    pclose(pipe);
    return names;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    // A backward search from position 0 can match only at the very start, so the prefix further
    // inside the text does not count.
    return text.rfind(prefix, 0) == 0;
}

// Takes its own copy of the name, because the prefix of a vtable, type information or thunk is cut
// off before the type behind it is judged.
bool allowed(std::string name) {
    // Linker and sanitizer symbols of every shared library.
    for (const char* own : {"_init", "_fini", "_edata", "_end", "__bss_start", "__asan", "___asan",
                            "__odr_asan", "__ubsan", "__sancov", "__sanitizer"})
        if (startsWith(name, own)) return true;
    bool typeInfo = false;
    for (const char* prefix : {"vtable for ", "typeinfo for ", "typeinfo name for ", "non-virtual thunk to "})
        if (startsWith(name, prefix)) {
            // Only the two typeinfo prefixes open the way for function types below; a vtable or
            // thunk does not.
            typeInfo = std::string(prefix).find("typeinfo") != std::string::npos;
            name = name.substr(std::string(prefix).size());
        }
    static const char* const api[] = {"CTxImportData",         "sMultiSummary",
                                      "ITxWizardCallbacks",    "IItemDataGroupDlgFn",
                                      "CNoItemDataGroupDlgFn", "CPtfData",
                                      "_annotationElement",    "SPtfIssue",
                                      "SPtfSummary",           "SPtfDesignationType",
                                      "SPtfDesignation",       "SPtfKeyFact",
                                      "docLeveItemNote",       "ICustPropDefCollection",
                                      "ICharacterCache",       "ICharacterCtlr",
                                      "CTXImportWizard",       "CTZTxImportWiz",
                                      "CPubTxImportWiz",       "CVlmTxImportWiz",
                                      "CScxMgrTxImportWiz",    "CDesignationsWiz",
                                      "IImportDesignations",   "IDesignationRecordHandler",
                                      "SDesignationRecord",    "SDesignationImportOptions",
                                      "SDesignationItem"};
    auto isApi = [&](const std::string& id) {
        for (const char* type : api)
            if (id == type) return true;
        return false;
    };
    for (const char* type : api) {
        const std::string t = type;
        // The "::" keeps longer names out: CPtfData::AddAnnotation passes here, while a
        // CPtfDataCache::Get would not, though both begin alike.
        if (name == t || startsWith(name, t + "::")) return true;
    }
    // The standard library's own vague-linkage instantiations over the API types, and the type
    // information of function types a sanitizer build emits: allowed when every type they name
    // is the library's API (project names begin with a capital; the standard library's with a
    // lower-case letter or an underscore).
    const bool library =
        name.find("std::") != std::string::npos || name.find("__gnu_cxx::") != std::string::npos;
    // "typeinfo for void (CPtfData*)" has become "void (CPtfData*)" by now, and the blank before
    // the parenthesis marks it as a function type.
    const bool functionType = typeInfo && name.find(" (") != std::string::npos;
    if (!library && !functionType) return false;
    // Has to come before the scan, which lets every lower-case identifier through and so would not
    // object to these two namespaces themselves.
    if (name.find("plat::") != std::string::npos || name.find("uicore::") != std::string::npos) return false;
    // Walks the identifiers one by one. "std::vector<CTxImportData>::~vector()" gives std, vector,
    // CTxImportData and vector, and passes; "std::vector<CTXFile*>" is refused at CTXFile, which
    // is capitalised and not in the list.
    for (std::size_t i = 0; i < name.size();) {
        if (std::isalpha(static_cast<unsigned char>(name[i])) || name[i] == '_') {
            std::size_t j = i;
            while (j < name.size() && (std::isalnum(static_cast<unsigned char>(name[j])) || name[j] == '_'))
                ++j;
            const std::string id = name.substr(i, j - i);
            if (std::isupper(static_cast<unsigned char>(id[0])) && !isApi(id)) return false;
            i = j;
        } else {
            ++i;
        }
    }
    return true;
}

}  // namespace

TEST(ImporaLibrary, ExportsOnlyItsApi) {
    const std::vector<std::string> names = exportedNames();
    ASSERT_FALSE(names.empty()) << "nm gave nothing for " << IMPORA_LIBRARY_FILE;
    bool sawRecord = false;
    bool sawImportWizard = false;
    // The three variants' constructors and destructors.
    std::map<std::string, bool> variants = {
        {"CPubTxImportWiz", false}, {"CVlmTxImportWiz", false}, {"CScxMgrTxImportWiz", false}};
    bool sawMainWizard = false;
    bool sawDesignationsWizard = false;
    for (const std::string& name : names) {
        // Expected rather than asserted, so one run names every symbol that should not be
        // exported.
        EXPECT_TRUE(allowed(name)) << name;
        sawRecord = sawRecord || startsWith(name, "CTxImportData::operator=");
        sawImportWizard = sawImportWizard || startsWith(name, "CTXImportWizard::DoModal(");
        sawMainWizard = sawMainWizard || startsWith(name, "CTZTxImportWiz::CTZTxImportWiz(");
        // Either a constructor or the destructor is enough to count a variant as seen.
        for (auto& [variant, seen] : variants)
            seen =
                seen || startsWith(name, variant + "::" + variant + "(") || startsWith(name, variant + "::~");
        sawDesignationsWizard = sawDesignationsWizard || startsWith(name, "CDesignationsWiz::DoModal(");
    }
    EXPECT_TRUE(sawRecord);
    EXPECT_TRUE(sawImportWizard);
    EXPECT_TRUE(sawMainWizard);
    for (const auto& [variant, seen] : variants) EXPECT_TRUE(seen) << variant;
    EXPECT_TRUE(sawDesignationsWizard);
}

TEST(ImporaLibrary, RecordsCrossBetweenHostAndLibrary) {
    auto made = std::make_unique<CTxImportData>();
    made->m_pPtfData = new CPtfData;
    auto* a = new _annotationElement;
    a->m_sNote = "from the host";
    made->m_pPtfData->AddAnnotation(a);
    // Comes before the copying, since the copies' m_pAuxData pointers are compared at the end.
    made->GetAuxData();

    // No space is reserved, so the vector also has to relocate records as it grows, besides
    // copying them in. The original is then destroyed, and what is read afterwards belongs to the
    // copies alone.
    std::vector<CTxImportData> records;
    for (int i = 0; i < 10; ++i) records.push_back(*made);
    made.reset();
    ASSERT_NE(records[9].m_pPtfData, nullptr);
    EXPECT_EQ(records[9].m_pPtfData->GetFirstAnnotation()->m_sNote, "from the host");
    // The two pointers follow different rules: each copy has a CPtfData of its own, while
    // m_pAuxData is the same object in both.
    EXPECT_NE(records[1].m_pPtfData, records[9].m_pPtfData);
    EXPECT_EQ(records[1].m_pAuxData, records[9].m_pAuxData);
    records.clear();
}
