#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "importlib/api/DesignationTypes.h"
#include "platform/fs/FileSystem.h"

// A host of the designations wizard for tests: it reads a comma-separated file of rows
// "transcript,start page,start line,start pos,end page,end line,end pos,note,items,label" (items
// separated by ';', an item's id its place in the row from 1), handing a row whose start page is
// no number over by its raw texts, and records every call the wizard makes.
namespace desigtest {

inline void WriteCsv(const std::filesystem::path& path, const std::vector<std::string>& rows) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    for (const std::string& row : rows) out << row << "\r\n";
}

inline std::vector<std::string> SplitFields(const std::string& row, char separator) {
    std::vector<std::string> fields;
    std::stringstream in(row);
    std::string field;
    while (std::getline(in, field, separator)) fields.push_back(field);
    if (!row.empty() && row.back() == separator) fields.emplace_back();
    return fields;
}

struct SHostType {
    int id;
    std::string name;
    int colour;
    int hatch;
};

class CsvDesignationsHost : public IImportDesignations {
public:
    struct SParseCall {
        std::string path;
        int firstRowHasNames;
        impora::CTxItemReviewPage* page;
    };

    // Script.
    int unreadableCalls = 0;  // calls that return without InitProgress before the file opens
    bool parseResult = true;
    int progressTotal = -2;  // handed to InitProgress; -2: the number of rows
    // A heading row (start page no number) is handed over by its raw texts; else as a record
    // with only its first text as transcript name.
    bool rawHeadings = true;
    // Runs when ParseFile is called, and after each accepted row (its index from 0).
    std::function<void()> onParse;
    std::function<void(int row)> afterRow;
    // What ChooseItems puts in place of the items.
    std::vector<SDesignationItem> chooseResult;
    std::vector<SHostType> types;

    // What the wizard did.
    std::vector<SParseCall> parses;
    std::vector<std::string> calls;  // "parse", "leave", "import", "choose"
    int refused = 0;
    std::vector<SDesignationRecord> imported;  // copies of what ImportRecords received
    std::vector<const SDesignationRecord*> importedAddresses;
    SDesignationImportOptions importedOptions;
    const SDesignationImportOptions* importedOptionsAddress = nullptr;
    std::vector<SDesignationItem> choiceOffered;

    bool ParseFile(const char* path, IDesignationRecordHandler* handler, int firstRowHasNames,
                   impora::CTxItemReviewPage* page) override {
        calls.push_back("parse");
        parses.push_back({path != nullptr ? path : "", firstRowHasNames, page});
        if (onParse) onParse();
        if (unreadableCalls > 0) {
            --unreadableCalls;
            return false;
        }
        // The path is the system's text; the file is opened by its host name.
        std::ifstream in(plat::fs::hostName(path != nullptr ? path : ""), std::ios::binary);
        if (!in) return false;
        std::vector<std::string> rows;
        for (std::string row; std::getline(in, row);) {
            if (!row.empty() && row.back() == '\r') row.pop_back();
            if (!row.empty()) rows.push_back(row);
        }
        handler->InitProgress(progressTotal == -2 ? static_cast<int>(rows.size()) : progressTotal);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto* record = new SDesignationRecord(Parse(rows[i], rawHeadings));
            if (!handler->OnAddRecord(record, 1)) {
                ++refused;
                delete record;
                break;
            }
            if (afterRow) afterRow(static_cast<int>(i));
        }
        return parseResult;
    }

    bool ImportRecords(std::vector<SDesignationRecord*>& records,
                       SDesignationImportOptions* options) override {
        calls.push_back("import");
        imported.clear();
        importedAddresses.clear();
        for (const SDesignationRecord* record : records) {
            imported.push_back(*record);
            importedAddresses.push_back(record);
        }
        importedOptions = *options;
        importedOptionsAddress = options;
        return true;
    }

    bool ChooseItems(std::vector<SDesignationItem>& items) override {
        calls.push_back("choose");
        choiceOffered = items;
        items = chooseResult;
        return true;
    }

    int GetTypeCount() override { return static_cast<int>(types.size()); }

    bool GetType(int index, int* id, std::string* name, int* colour, int* hatch) override {
        const SHostType& type = types.at(static_cast<std::size_t>(index));
        *id = type.id;
        *name = type.name;
        *colour = type.colour;
        *hatch = type.hatch;
        return true;
    }

    void OnLeaveReview() override { calls.push_back("leave"); }

    static SDesignationRecord Parse(const std::string& row, bool rawHeadings) {
        const std::vector<std::string> fields = SplitFields(row, ',');
        SDesignationRecord record;
        auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
        auto number = [&](std::size_t i, bool& ok) {
            const std::string text = field(i);
            char* end = nullptr;
            const long value = std::strtol(text.c_str(), &end, 10);
            ok = ok && !text.empty() && end != nullptr && *end == '\0';
            return static_cast<int>(value);
        };
        bool ok = true;
        record.m_strTranscript = field(0);
        record.m_nStartPage = number(1, ok);
        record.m_nStartLine = number(2, ok);
        record.m_nStartPos = number(3, ok);
        record.m_nEndPage = number(4, ok);
        record.m_nEndLine = number(5, ok);
        record.m_nEndPos = number(6, ok);
        if (!ok) {
            SDesignationRecord raw;
            raw.m_strTranscript = field(0);
            if (rawHeadings) raw.m_RawFields = fields;
            return raw;
        }
        record.m_strNote = field(7);
        int id = 1;
        for (const std::string& name : SplitFields(field(8), ';'))
            if (!name.empty()) record.m_Items.push_back(SDesignationItem{name, id++});
        record.m_strLabel = field(9);
        record.m_nHostData = 7;
        record.m_strHostData = "row";
        return record;
    }
};

}  // namespace desigtest
