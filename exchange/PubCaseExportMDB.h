#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exchange/CaseVideoData.h"
#include "exchange/PubCaseExportBase.h"

class CPubBundleTranscript;
class CTXFile;

namespace plat::db {
class JetWriter;
class JetTableWriter;
struct Variant;
}  // namespace plat::db

// Writes the bundle as litigation-tool databases (Jet 4 files): the case database, a case folder
// with "case.mdb" of 21 tables, one line table per transcript and the exhibits and video files
// beside it; or the transcript database, one transcript in a file with the tables Info, Main and
// MPEGS. The database file is written under a temporary name in its folder and replaces the
// target only when complete.
class CPubCaseExportMDB : public CPubCaseExportBase {
public:
    // One column of a table definition; a list ends with a record without a name.
    struct ColumnDef {
        const char* name;
        short type;  // 1 Boolean, 4 Long, 6 Single, 8 Date, 10 Text, 12 Memo
        long size;
        long flags;  // 0x10: auto-increment with a primary index; 0x10000: a unique index
    };
    struct TableDef {
        const char* name;
        const ColumnDef* columns;
    };
    static constexpr long kAutoIncrement = 0x10;
    static constexpr long kUniqueIndex = 0x10000;

    // The 21 tables of the case database in creation order; the line table of a transcript; the
    // three tables of the transcript database.
    static const std::vector<TableDef>& CaseTables();
    static const ColumnDef* LineTableColumns();
    static const std::vector<TableDef>& TranscriptTables();
    // The 13 subfolders of the case folder in creation order.
    static const std::vector<const char*>& CaseSubFolders();

    CPubCaseExportMDB();
    ~CPubCaseExportMDB() override;

    void ExportTranscript(const std::string& target, CTXFile& file, const CTXAuxData& header) override;
    void Export(const char* target, CPubBundle* bundle, const CContentId& content) override;

    // The estimated length of the one General row of a case database at that path.
    static int GeneralTableRecordLength(const std::string& databasePath, const std::string& caseName);
    // GeneralTableRecordLength of the case folder's "case.mdb" minus 1980.
    static int GeneralTableExcess(const std::string& caseFolder, const std::string& caseName);
    // The length of a value's text, logged at debug level.
    template <class T>
    static int GetAndLogLength(const T& value);
    // The case folder of a target: without its extension, then without trailing blanks and dots.
    static std::string CaseFolderFor(const std::string& target);

    // "Now" as the rows store it (tests fix it).
    static void SetClock(std::function<OleDateTime()> clock);
    static OleDateTime Now();

private:
    class Rows;

    void ExportTranscriptDatabase(const std::string& target, const CPubBundleTranscript& record);
    void ExportCaseDatabase(const std::string& target);
    void CreateDatabase(const std::string& path);
    void CloseDatabase();
    void CreateTable(const std::string& name, const ColumnDef* columns);
    bool CreateCaseFolders(const std::string& folder);
    void AddCaseInfoRow();
    void AddGeneralRow(const std::string& databasePath);
    void AddPresOrderRow();
    void AddTranscripts(const std::string& caseFolder);
    void AddTranscript(const std::string& caseFolder, const CPubBundleTranscript& record);
    std::string LineTableName(int pid);
    // The witness's names are those of the transcript database's Info row.
    void AddTranscriptRow(const std::string& guid, const std::string& lineTable, const OleDateTime& date,
                          int firstPage, int lastPage, bool media, const std::string& firstName,
                          const std::string& lastName);
    void AddVideoRows(const std::string& caseFolder, const std::string& guid, const std::string& lineTable,
                      const std::vector<bool>& copied);
    std::vector<bool> CopyVideoFiles(const std::string& caseFolder, const std::string& guid);
    void BuildLineTimes();
    bool FindLineTime(int pageNumber, int lineNumber, int& time) const;
    void AddLineRows(const std::string& table, CTXFile& transcript);
    void AddInfoRow(CTXFile& transcript, const OleDateTime& date, const std::string& firstName,
                    const std::string& lastName);
    void AddMpegsRows(const std::string& guid);
    void AddExhibits(const std::string& caseFolder);
    // Writes the exhibit's file into the folder; `fileName` gets the file's name and `id` the
    // name its rows carry. False when no file was written.
    bool WriteExhibit(const std::string& folder, const CCaseExhibit& exhibit, int step, std::string& fileName,
                      std::string& id);
    void AddExhibitRows(const std::string& caseFolder, const CCaseExhibit& exhibit,
                        const std::string& fileName, const std::string& id);
    void ProgressTick();
    // A file name not yet written in the folder (letter case ignored): the stem, else the stem
    // followed by "-2", "-3" ... before the extension.
    std::string UniqueName(const std::string& folder, const std::string& stem, const std::string& extension);

    std::unique_ptr<plat::db::JetWriter> database;
    CCaseVideoData videoData;
    float exhibitProgressStep = 0;
    float exhibitProgressCarry = 0;

    std::string m_databaseTarget;  // where the database goes once complete
    std::string m_databaseTemp;    // the file being written
    std::string m_caseName;
    std::string m_userName;
    std::set<int> m_usedTables;
    std::map<std::pair<int, int>, int> m_lineTimes;  // (page number, line number) -> milliseconds
    std::map<std::string, std::set<std::string>> m_writtenNames;  // per folder, lower case
    std::vector<std::string> m_leftOut;                           // files that were not written
};
