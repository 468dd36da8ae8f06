/*
 * Exports a bundle to a Jet database: one transcript with its Info, Main and MPEGS tables, or a
 * case folder holding case.mdb plus copies of the videos and exhibits. Export picks the path; both
 * go through CreateDatabase, CreateTable, the Add methods and CloseDatabase, and the target is
 * replaced at that last step. Rows are written through the Rows class, which turns refusals into
 * exceptions. The video data is shared state: it must be loaded or cleared, then BuildLineTimes
 * run, before AddLineRows. Files that cannot be copied are collected in m_leftOut and reported as
 * a failure after the database is complete.
 */
#include "exchange/PubCaseExportMDB.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "exchange/CaseExportException.h"
#include "exchange/ExportText.h"
#include "exchange/PubCaseExportTVX.h"
#include "foundation/files/ScopeGuard.h"
#include "images/engine/ImageManager.h"
#include "images/exhibits/ExhibitFiles.h"
#include "images/exhibits/PEXFile.h"
#include "platform/db/JetWriter.h"
#include "platform/fs/FileSystem.h"
#include "platform/sys/UserName.h"
#include "platform/text/CharClass.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

using plat::db::Variant;

namespace {

using exporttext::EndsWithNoCase;
using exporttext::FileNamePart;
using exporttext::FolderPart;
using exporttext::Lower;
using exporttext::NativeExtension;
using exporttext::Safe;
using exporttext::StemOf;

using Col = CPubCaseExportMDB::ColumnDef;
// Column type codes, handed unchanged to the database by CreateTable. T marks text with a size
// limit that Rows::Set enforces; T and M columns also accept empty text. D columns hold dates, S
// and L numbers, and B the -1/0 flags.
constexpr short B = 1, L = 4, S = 6, D = 8, T = 10, M = 12;
// A column with this flag becomes the primary index and is filled by the database, which is why no
// row writer here sets "Index".
constexpr long kAuto = CPubCaseExportMDB::kAutoIncrement;
constexpr long kUnique = CPubCaseExportMDB::kUniqueIndex;

// The 21 leading columns that the item tables have in common. ID_FLAGS lets one table demand a
// unique ID while the others accept repeated ones. The last entry carries no trailing comma, so
// the macro can be followed by further columns in an initializer list.
#define ITEM_COLUMNS(ID_FLAGS)                                                                               \
    {"Index", L, 0, kAuto}, {"Group", T, 255, 0}, {"Grouping", T, 255, 0}, {"ID", T, 255, ID_FLAGS},         \
        {"PageNum", S, 0, 0}, {"SourceID", L, 0, 0}, {"Filepath", T, 255, 0}, {"File", T, 255, 0},           \
        {"Volume", T, 255, 0}, {"Description", M, 0, 0}, {"ExhibitNum", T, 255, 0}, {"TrialNum", T, 255, 0}, \
        {"Notes", M, 0, 0}, {"AddedBy", T, 255, 0}, {"IsRoot", B, 0, 0}, {"IsMulti", B, 0, 0},               \
        {"NoResize", B, 0, 0}, {"Admitted", D, 0, 0}, {"DateAdded", D, 0, 0}, {"SegmentInfo", T, 255, 0}, {  \
        "Tag", B, 0, 0                                                                                       \
    }

// Column lists end with an entry whose name is null; CreateTable and Rows::Set stop there, so a
// list without it would be read past its end. The third value is the size, which limits text
// columns.
const Col kAnnotations[] = {{"ID", T, 255, 0},
                            {"Table", T, 255, 0},
                            {"AnnData", M, 0, 0},
                            {"AltLangID", T, 255, 0},
                            {nullptr, 0, 0, 0}};
const Col kAuthors[] = {{"Authors", T, 255, 0}, {nullptr, 0, 0, 0}};
const Col kCaseInfo[] = {{"CaseName", T, 255, 0}, {"TrialDate", D, 0, 0}, {"Location", T, 255, 0},
                         {"Personnel", M, 0, 0},  {"DateInfo", M, 0, 0},  {nullptr, 0, 0, 0}};
const Col kCoding[] = {
    {"SourceID", T, 255, 0}, {"SourceGroup", T, 255, 0}, {"Table", T, 255, 0},    {"DocDate", D, 0, 0},
    {"Type", T, 255, 0},     {"Authors", M, 0, 0},       {"Recipients", M, 0, 0}, {"Issues", M, 0, 0},
    {"Privileged", B, 0, 0}, {"Flag", B, 0, 0},          {"Summary", M, 0, 0},    {"Status", L, 0, 0},
    {"Reason", T, 255, 0},   {"StatusDate", D, 0, 0},    {"Objections", M, 0, 0}, {"Introduced", T, 255, 0},
    {"User", T, 255, 0},     {"BatesNum", T, 255, 0},    {"Other", T, 255, 0},    {nullptr, 0, 0, 0}};
// The ID is unique here, and AddExhibitRows counts on that: a repeated ID makes Rows::Update
// return false instead of storing the row.
const Col kDocuments[] = {ITEM_COLUMNS(kUnique),
                          {"FileSize", T, 255, 0},
                          {"OCRText", T, 255, 0},
                          {"StudioType", T, 255, 0},
                          {nullptr, 0, 0, 0}};
const Col kFolderOrder[] = {{"Name", T, 255, 0}, {"Order", L, 0, 0}, {nullptr, 0, 0, 0}};
const Col kFolders[] = {{"Name", T, 255, 0}, {"Group", T, 255, 0}, {"ID", T, 255, 0},     {"Icon", L, 0, 0},
                        {"Show", B, 0, 0},   {"PageNum", L, 0, 0}, {"Record", T, 255, 0}, {nullptr, 0, 0, 0}};
const Col kGeneral[] = {{"Creation Date", T, 255, 0}, {"CreatedBy", T, 255, 0}, {"Version", T, 255, 0},
                        {"SizeAtLoad", L, 0, 0},      {"CaseName", T, 255, 0},  {"File", T, 255, 0},
                        {"LastSize", L, 0, 0},        {"Bullets", T, 255, 0},   {"Captures", T, 255, 0},
                        {"CaseItems", T, 255, 0},     {"Exports", T, 255, 0},   {"OCRText", T, 255, 0},
                        {"Other", T, 255, 0},         {"Selective", T, 255, 0}, {"Stills", T, 255, 0},
                        {"TextClips", T, 255, 0},     {"TimeLines", T, 255, 0}, {nullptr, 0, 0, 0}};
// Serves both IMAGES and MISCEX, so a change here alters two tables. IDs may repeat, unlike in
// DOCUMENTS.
const Col kImages[] = {ITEM_COLUMNS(0),
                       {"FileSize", T, 255, 0},
                       {"OCRText", T, 255, 0},
                       {"StudioType", T, 255, 0},
                       {nullptr, 0, 0, 0}};
const Col kIntroduced[] = {{"Introduced", T, 255, 0}, {nullptr, 0, 0, 0}};
const Col kIssues[] = {{"Issues", T, 255, 0}, {nullptr, 0, 0, 0}};
const Col kObjections[] = {{"Objections", T, 255, 0}, {nullptr, 0, 0, 0}};
const Col kPresentations[] = {{"Name", T, 255, 0},  {"Sequence", L, 0, 0}, {"Group", T, 255, 0},
                              {"ID", T, 255, 0},    {"Icon", L, 0, 0},     {"Show", B, 0, 0},
                              {"PageNum", L, 0, 0}, {"Record", T, 255, 0}, {nullptr, 0, 0, 0}};
const Col kPresOrder[] = {{"Name", T, 255, 0}, {"Order", L, 0, 0}, {nullptr, 0, 0, 0}};
const Col kQueries[] = {{"Name", T, 255, 0}, {"SQL", M, 1024, 0}, {"CreationDate", D, 0, 0},
                        {"Order", L, 0, 0},  {"Show", B, 0, 0},   {nullptr, 0, 0, 0}};
const Col kRecipients[] = {{"Recipients", T, 255, 0}, {nullptr, 0, 0, 0}};
const Col kTemp[] = {
    {"Group", T, 255, 0}, {"ID", T, 255, 0}, {"PageNum", L, 0, 0}, {"Icon", L, 0, 0}, {nullptr, 0, 0, 0}};
// StartPage, EndPage and LinesPerPage are text columns here, while the Info table of a
// single-transcript database declares the same names as numbers.
const Col kTranscripts[] = {ITEM_COLUMNS(0),          {"HasVideo", B, 0, 0},   {"Date", T, 255, 0},
                            {"FirstName", T, 255, 0}, {"LastName", T, 255, 0}, {"MediaGroup", T, 255, 0},
                            {"StartPage", T, 255, 0}, {"EndPage", T, 255, 0},  {"LinesPerPage", T, 255, 0},
                            {"TranTable", T, 255, 0}, {"Complete", T, 255, 0}, {"UID", T, 255, 0},
                            {"Vol", T, 255, 0},       {nullptr, 0, 0, 0}};
const Col kType[] = {{"Type", T, 255, 0}, {nullptr, 0, 0, 0}};
// Length and Offset are in seconds; AddVideoRows converts them from the milliseconds of the video
// data.
const Col kVideos[] = {ITEM_COLUMNS(0),        {"FileSize", T, 255, 0}, {"TranTable", T, 255, 0},
                       {"Length", S, 0, 0},    {"Offset", S, 0, 0},     {"Sequence", L, 0, 0},
                       {"MultiSegs", M, 0, 0}, {"ExSync", M, 0, 0},     {"Still", T, 255, 0},
                       {nullptr, 0, 0, 0}};
// Layout of the per-transcript line tables in a case database. AddLineRows also uses it as the
// column list for Main, so the columns it writes must exist in both layouts.
const Col kLineTable[] = {{"Index", L, 0, kAuto}, {"Timecode", S, 0, 0}, {"Timestamp", T, 255, 0},
                          {"TEMP", T, 255, 0},    {"PageNum", L, 0, 0},  {"LineNum", L, 0, 0},
                          {"NoDisplay", B, 0, 0}, {"Text", T, 255, 0},   {"NativeText", T, 255, 0},
                          {"Redact", B, 0, 0},    {nullptr, 0, 0, 0}};
const Col kInfo[] = {{"Index", L, 0, kAuto},   {"MediaGroup", T, 255, 0}, {"SourceCase", T, 255, 0},
                     {"FirstName", T, 255, 0}, {"LastName", T, 255, 0},   {"Date", T, 255, 0},
                     {"StartPage", L, 0, 0},   {"EndPage", L, 0, 0},      {"LinesPerPage", L, 0, 0},
                     {"Complete", B, 0, 0},    {nullptr, 0, 0, 0}};
// Differs from kLineTable in the letter case of some names and in Native against NativeText. The
// columns AddLineRows fills match when case is ignored, and the Text size is 255 in both, so the
// cut made by Rows::Set is right for either table.
const Col kMain[] = {{"Index", L, 0, kAuto}, {"TimeCode", S, 0, 0}, {"TimeStamp", T, 255, 0},
                     {"Temp", T, 255, 0},    {"PageNum", L, 0, 0},  {"LineNum", L, 0, 0},
                     {"NoDisplay", B, 0, 0}, {"Text", T, 255, 0},   {"Native", T, 255, 0},
                     {"Redact", B, 0, 0},    {nullptr, 0, 0, 0}};
const Col kMpegs[] = {{"Index", L, 0, kAuto},  {"MediaGroup", T, 255, 0}, {"ID", T, 255, 0},
                      {"FullPath", T, 255, 0}, {"Duration", S, 0, 0},     {"Offset", S, 0, 0},
                      {nullptr, 0, 0, 0}};

#undef ITEM_COLUMNS

// Handed to JetWriter::create: language 0x0409 and code page 1252 for the text of the new
// database.
constexpr const char* kLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";
// The value for transcript and exhibit rows. Video rows build the same shape themselves, with the
// video's length as the second part.
constexpr const char* kSegmentInfo = "0|0|0.0+0.0|0";

// Holds the replacement clock for the whole process, so setting it affects every exporter object.
// An empty function means system time. Being a local static, it is constructed at first use,
// whatever the order in which other statics are initialized.
std::function<OleDateTime()>& Clock() {
    static std::function<OleDateTime()> clock;
    return clock;
}

// Formats into a 512-byte stack buffer first and goes to the heap when the text does not fit.
// vsnprintf returns the length needed without the terminator, so 511 characters still fit and 512
// take the second pass. A formatting error gives an empty string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < sizeof small) return small;
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    // The first vsnprintf used up the argument list, so it has to be started again before the
    // second pass.
    va_start(args, format);
    std::vsnprintf(large.data(), large.size(), format, args);
    va_end(args);
    // Drops the extra byte that was reserved for the terminator, so size() equals the text length.
    large.resize(static_cast<std::size_t>(length));
    return large;
}

// Month first with fixed widths: 7 March 2021 gives "03/07/2021".
std::string DateText(const OleDateTime& date) {
    return Printf("%02d/%02d/%04d", date.GetMonth(), date.GetDay(), date.GetYear());
}

// The witness names of a transcript's aux data; "UNKNOWN" stands for a name it does not give.
struct WitnessNames {
    std::string first = "UNKNOWN";
    std::string last = "UNKNOWN";
};

// Reads the names through the theme manager's aux data. Without a theme manager both stay
// "UNKNOWN"; otherwise the first and last name fall back separately, so a transcript with just a
// last name gives "UNKNOWN" and that name.
WitnessNames WitnessOf(CTXFile& transcript) {
    WitnessNames names;
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (!themes) return names;
    CTXAuxData aux;
    std::uint16_t mark = 0;
    transcript.ReadAuxData(*themes, aux, mark);
    if (!aux.m_strWitnessFirst.empty()) names.first = aux.m_strWitnessFirst;
    if (!aux.m_strWitnessLast.empty()) names.last = aux.m_strWitnessLast;
    return names;
}

}  // namespace

// Rows of one table: text and typed values, every refusal raised as the database failure. A
// text longer than its Text column is cut to the column's size, with a warning.
class CPubCaseExportMDB::Rows {
public:
    // The column list must describe the table being opened, since Set takes its size limits from
    // it and not from the database. A refused open throws, so a constructed object has a writer.
    Rows(plat::db::JetWriter& database, const std::string& table, const ColumnDef* columns)
        : m_table(table), m_columns(columns) {
        plat::db::Error error;
        m_writer = database.openTable(table, error);
        if (!m_writer) ThrowCaseExportDaoError(error.description, __FILE__, __LINE__);
    }
    // The Add methods hold their Rows as locals, so a table is closed when its method returns,
    // including on an exception, and before CloseDatabase runs.
    ~Rows() {
        if (m_writer) m_writer->close();
    }
    void AddNew() {
        plat::db::Error error;
        if (!m_writer->addNew(error)) ThrowCaseExportDaoError(error.description, __FILE__, __LINE__);
    }
    // The text is taken by value so that it can be cut in place. The column is looked up without
    // regard to case; a 300-byte text for a 255 column keeps its first 255 bytes. A name not in
    // the list is passed on unchanged for the writer to accept or refuse.
    void Set(const char* column, std::string text) {
        for (const ColumnDef* c = m_columns; c && c->name; ++c) {
            if (c->type == T && static_cast<long>(text.size()) > c->size &&
                plat::text::equalNoCase(c->name, column)) {
                VXLogPPWarnF("%s.%s: a value of %zu characters cut to %ld", m_table.c_str(), c->name,
                             text.size(), c->size);
                text.resize(static_cast<std::size_t>(c->size));
            }
        }
        Check(m_writer->setValue(column, text, m_error));
    }
    // Typed values skip the size check, so text of unknown length belongs in the string overload.
    void Set(const char* column, const Variant& value) { Check(m_writer->setValue(column, value, m_error)); }
    // False when the row broke a unique index (the row is not stored).
    bool Update() {
        plat::db::Error error;
        if (m_writer->update(error)) return true;
        // The one refusal that is returned instead of thrown. AddExhibitRows uses the result to
        // stop numbering pages; the other writers fill tables that have no unique column besides
        // the automatic index.
        if (error.number == plat::db::kErrorDuplicateKey) return false;
        ThrowCaseExportDaoError(error.description, __FILE__, __LINE__);
    }
    // "%d" of one more than the rows the table holds.
    std::string NextCount() const { return std::to_string(m_writer->recordCount() + 1); }

private:
    // Callers pass the result of setValue as the argument, so m_error has been filled by the time
    // this body reads it.
    void Check(bool ok) {
        if (!ok) ThrowCaseExportDaoError(m_error.description, __FILE__, __LINE__);
    }
    std::string m_table;
    const ColumnDef* m_columns;
    std::unique_ptr<plat::db::JetTableWriter> m_writer;
    plat::db::Error m_error;
};

// Definitions ----------------------------------------------------------------------------------

const std::vector<CPubCaseExportMDB::TableDef>& CPubCaseExportMDB::CaseTables() {
    // Built once, on the first call. Some writers open these tables as "Documents", "Transcripts"
    // and "Videos", so they rely on the database matching table names without regard to case.
    static const std::vector<TableDef> tables = {{"Annotations", kAnnotations},
                                                 {"Authors", kAuthors},
                                                 {"CaseInfo", kCaseInfo},
                                                 {"Coding", kCoding},
                                                 {"DOCUMENTS", kDocuments},
                                                 {"FolderOrder", kFolderOrder},
                                                 {"Folders", kFolders},
                                                 {"General", kGeneral},
                                                 {"IMAGES", kImages},
                                                 {"Introduced", kIntroduced},
                                                 {"Issues", kIssues},
                                                 {"MISCEX", kImages},
                                                 {"Objections", kObjections},
                                                 {"Presentations", kPresentations},
                                                 {"PresOrder", kPresOrder},
                                                 {"Queries", kQueries},
                                                 {"Recipients", kRecipients},
                                                 {"Temp", kTemp},
                                                 {"TRANSCRIPTS", kTranscripts},
                                                 {"Type", kType},
                                                 {"VIDEOS", kVideos}};
    return tables;
}

// Not part of CaseTables, because a case database gets one table of this layout per transcript,
// under a name chosen by LineTableName.
const CPubCaseExportMDB::ColumnDef* CPubCaseExportMDB::LineTableColumns() {
    return kLineTable;
}

const std::vector<CPubCaseExportMDB::TableDef>& CPubCaseExportMDB::TranscriptTables() {
    static const std::vector<TableDef> tables = {{"Info", kInfo}, {"Main", kMain}, {"MPEGS", kMpegs}};
    return tables;
}

// A parent stands before the folders inside it, and CreateCaseFolders follows this order; keep
// "CaseItems" ahead of its subfolders when adding one.
const std::vector<const char*>& CPubCaseExportMDB::CaseSubFolders() {
    static const std::vector<const char*> folders = {"CaseItems",
                                                     "Exports",
                                                     "OCRText",
                                                     "Selective",
                                                     "CaseItems/Bullets",
                                                     "CaseItems/Captures",
                                                     "CaseItems/Documents",
                                                     "CaseItems/Images",
                                                     "CaseItems/Other",
                                                     "CaseItems/Stills",
                                                     "CaseItems/TextClips",
                                                     "CaseItems/TimeLines",
                                                     "CaseItems/Videos"};
    return folders;
}

// Life ------------------------------------------------------------------------------------------

CPubCaseExportMDB::CPubCaseExportMDB() : m_userName(plat::sys::userName()) {}

CPubCaseExportMDB::~CPubCaseExportMDB() {
    // A database left open by a failure is dropped: the target keeps what it had.
    if (database) {
        // A destructor cannot report the failure usefully, so the close error is dropped here; the
        // regular path through CloseDatabase throws it.
        plat::db::Error error;
        database->close(error);
        database.reset();
    }
    // CloseDatabase clears this name once the file has replaced its target. A name still present
    // therefore means an unfinished export, whose temporary file is removed.
    if (!m_databaseTemp.empty()) plat::fs::removeFile(m_databaseTemp);
}

// Replaces the time source for the whole process; passing an empty function goes back to the
// system clock.
void CPubCaseExportMDB::SetClock(std::function<OleDateTime()> clock) {
    Clock() = std::move(clock);
}

OleDateTime CPubCaseExportMDB::Now() {
    return Clock() ? Clock()() : OleDateTime::Now();
}

// Gives the number of characters a value takes as text: the number 40960 counts 5 and the string
// "2.6" counts 3. The value and its length are logged, so a refused path can be explained from the
// debug log.
template <class T>
int CPubCaseExportMDB::GetAndLogLength(const T& value) {
    std::string text;
    if constexpr (std::is_integral_v<T>) {
        text = std::to_string(value);
    } else {
        text = std::string(value);
    }
    VXLogPPDebugF("Mdb field: %s", text.c_str());
    VXLogPPDebugF("Field length: %d", static_cast<int>(text.size()));
    return static_cast<int>(text.size());
}

// Adds up the text lengths of the General row. The folder appears eleven times, so it dominates:
// with databasePath equal to folder plus "/case.mdb", the fixed parts come to 174 and the folder
// to 11 times its length. A folder of 150 characters thus gives 1650 + 174 = 1824 before the date,
// user name and caption are added. Keep this in step with AddGeneralRow, or the limit check no
// longer measures what is written.
int CPubCaseExportMDB::GeneralTableRecordLength(const std::string& databasePath,
                                                const std::string& caseName) {
    const std::string folder = FolderPart(databasePath);
    int length = 0;
    // "Now" as the writer stores a date in a text column.
    length += GetAndLogLength(Variant::date(Now().GetValue()).toText());
    length += GetAndLogLength(plat::sys::userName());
    length += GetAndLogLength("2.6");
    length += GetAndLogLength(0);  // SizeAtLoad
    // The same 255 cut as in AddGeneralRow. Trailing dots are still counted here and dropped
    // there, so the estimate is never shorter than the stored name.
    length += GetAndLogLength(caseName.substr(0, 255));
    length += GetAndLogLength(databasePath);
    length += GetAndLogLength(40960);  // LastSize
    for (const char* sub : {"CaseItems/Bullets/", "CaseItems/Captures/", "CaseItems/", "Exports/", "OCRText/",
                            "CaseItems/Other/", "Selective/", "CaseItems/Stills/", "CaseItems/TextClips/",
                            "CaseItems/TimeLines/"})
        length += GetAndLogLength(folder + "/" + sub);
    VXLogPPDebugF("Total GeneralTable recordlength: %d of %d", length, 1980);
    return length;
}

// How far the case folder would go beyond 1980 characters: a record of 2000 gives 20, one of 1500
// gives -480, and zero or less means it fits. ExportCaseDatabase itself refuses above 2048, so
// this measure is stricter by 68.
int CPubCaseExportMDB::GeneralTableExcess(const std::string& caseFolder, const std::string& caseName) {
    return GeneralTableRecordLength(caseFolder + "/case.mdb", caseName) - 1980;
}

// Turns the chosen file path into the folder for the case. The dot counts as an extension just
// when it follows the last separator: "/out/Case A.mdb" gives "/out/Case A", while "/out.d/case"
// stays whole. Spaces and dots left at the end are removed too, so "/out/Case Inc..mdb" gives
// "/out/Case Inc".
std::string CPubCaseExportMDB::CaseFolderFor(const std::string& target) {
    std::string folder = target;
    const std::size_t slash = folder.find_last_of("\\/");
    const std::size_t dot = folder.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) folder.resize(dot);
    while (!folder.empty() && (folder.back() == ' ' || folder.back() == '.')) folder.pop_back();
    return folder;
}

// Export ----------------------------------------------------------------------------------------

void CPubCaseExportMDB::Export(const char* target, CPubBundle* bundle, const CContentId& content) {
    // RunGuarded turns whatever is thrown below into a CCaseExportException, so callers have one
    // type to handle. The target is tested for null before it is converted to a string.
    RunGuarded([&] {
        m_bundle = bundle;
        if (!bundle || !target || !*target) ThrowCaseExportInvalidData(__FILE__, __LINE__);
        CPubBundleTranscript record;
        // A content id that names a transcript of the bundle selects the single-transcript
        // database; otherwise the whole bundle is exported as a case.
        if (bundle->GetTranscript(content, record)) {
            ExportTranscriptDatabase(target, record);
        } else {
            ExportCaseDatabase(target);
        }
        // Checked after the database has been closed and moved into place, so the caller gets a
        // failure and still has the usable part of the export. Two missing videos read "Left out:
        // video a.mpg; video b.mpg", the final semicolon having been removed.
        if (!m_leftOut.empty()) {
            std::string details = "Left out:";
            for (const std::string& name : m_leftOut) details += " " + name + ";";
            details.pop_back();
            ThrowCaseExportFileError(details, __FILE__, __LINE__);
        }
    });
}

void CPubCaseExportMDB::ExportTranscriptDatabase(const std::string& target,
                                                 const CPubBundleTranscript& record) {
    std::string path;
    // The transcript is located and tested before CreateDatabase, so a missing or damaged one
    // fails without a temporary file having been made.
    ResolveLocator(path, record);
    if (path.empty() || !CTXSessionMgr::IsFileIntact(path.c_str()))
        ThrowCaseExportInvalidData(__FILE__, __LINE__);
    CreateDatabase(target);
    for (const TableDef& table : TranscriptTables()) CreateTable(table.name, table.columns);
    // Missing video data does not stop the export. Cleared data gives an empty MPEGS table and
    // line rows without times.
    if (!LoadVideoData(record, videoData)) videoData.Clear();
    BuildLineTimes();

    CTXSessionMgr sessions;
    CTXFile* transcript = sessions.OpenSession(path.c_str(), nullptr);
    if (!transcript) ThrowCaseExportInvalidData(__FILE__, __LINE__);
    // Declared after the session manager and so destroyed before it: the transcript is closed
    // while its manager still exists, on success and on an exception alike.
    ScopeGuard close([&] { sessions.CloseSession(transcript); });
    CTXAuxData aux;
    // Without a theme manager the aux data stays as constructed; AddInfoRow puts "_" in place of
    // an empty name.
    if (CThemeManager* themes = CThemeManager::GetThemeMgr(0)) {
        std::uint16_t mark = 0;
        transcript->ReadAuxData(*themes, aux, mark);
    }
    AddInfoRow(*transcript, record.m_date, aux.m_strWitnessFirst, aux.m_strWitnessLast);
    AddLineRows("Main", *transcript);
    AddMpegsRows(record.m_strGUID);
    // Must come after the last row: this call moves the finished file onto the target.
    CloseDatabase();
}

void CPubCaseExportMDB::ExportTranscript(const std::string& target, CTXFile& transcript,
                                         const CTXAuxData& aux) {
    // Works on a transcript the caller has opened and still has to close. The date comes from the
    // passed header instead of a bundle record.
    RunGuarded([&] {
        CreateDatabase(target);
        for (const TableDef& table : TranscriptTables()) CreateTable(table.name, table.columns);
        // No bundle record means no video. Clearing the data and rebuilding the times keeps the
        // values of an earlier export by this object out of Main. The MPEGS table is still created
        // but stays empty.
        videoData.Clear();
        BuildLineTimes();
        AddInfoRow(transcript, GetHeaderDateTime(aux), aux.m_strWitnessFirst, aux.m_strWitnessLast);
        AddLineRows("Main", transcript);
        CloseDatabase();
    });
}

void CPubCaseExportMDB::ExportCaseDatabase(const std::string& target) {
    m_title = "Initializing";
    m_message = "Creating directories and database";
    m_percent = 0;
    UpdateProgress(false);

    const std::string caseFolder = CaseFolderFor(target);
    const std::string databasePath = caseFolder + "/case.mdb";
    m_caseName = m_bundle->GetCaseDescriptor().m_strCaption;
    // The sizes are checked before a folder or file is created, so a refusal leaves the disk
    // untouched. The record limit is the one named in the log message; the path and folder limits
    // apply separately, because a short caption could keep the record small while the path is too
    // long.
    const int length = GeneralTableRecordLength(databasePath, m_caseName);
    if (length > 2048 || databasePath.size() >= 260 || caseFolder.size() >= 250) {
        VXLogPPDebugF("MS Access max recordlength (2048) exceeded; attempted length: %d", length);
        ThrowCaseExportPathTooLong(__FILE__, __LINE__);
    }

    // The folders come first because CreateDatabase puts its temporary file in the case folder.
    CreateCaseFolders(caseFolder);
    CreateDatabase(databasePath);
    for (const TableDef& table : CaseTables()) CreateTable(table.name, table.columns);

    m_percent += 10;
    UpdateProgress(false);
    m_title = "Exporting Bundle";
    m_message = "Populating general table information";
    // AddCaseInfoRow and AddGeneralRow both read m_caseName, which was set from the bundle's
    // caption above.
    AddCaseInfoRow();
    AddGeneralRow(databasePath);
    AddPresOrderRow();

    m_percent += 10;
    UpdateProgress(false);
    m_message = "Writing transcripts";
    AddTranscripts(caseFolder);

    m_percent += 10;
    UpdateProgress(false);
    AddExhibits(caseFolder);
    // Until this point case.mdb has not been touched; an exception in an earlier step leaves a
    // database from a previous export as it was.
    CloseDatabase();
}

void CPubCaseExportMDB::CreateDatabase(const std::string& path) {
    CheckPathLength(path);
    // The file is written beside the target and replaces it once complete.
    std::string temp;
    // A target without a folder part is written in the current directory, hence ".". The temporary
    // file must share the target's folder so that it can take its place at the end.
    if (const int error =
            plat::fs::makeTempFileName(FolderPart(path).empty() ? "." : FolderPart(path), "cdb", temp);
        error != 0)
        ThrowCaseExportFileError(path + ": " + CaseExportErrorText(error), __FILE__, __LINE__);
    // Recorded before the database is created, so the destructor removes the file even when
    // JetWriter::create fails.
    m_databaseTemp = temp;
    m_databaseTarget = path;
    plat::db::Error error;
    database = plat::db::JetWriter::create(temp, kLocale, 64, error);
    if (!database) ThrowCaseExportDaoError(error.description, __FILE__, __LINE__);
}

// Does nothing when no database is open. The target is replaced after a successful close, and the
// temporary name is cleared after a successful replacement; a failure at either step leaves the
// name set for the destructor to remove the file.
void CPubCaseExportMDB::CloseDatabase() {
    if (!database) return;
    plat::db::Error error;
    const bool closed = database->close(error);
    // Released before the error is thrown, so the destructor does not try to close the same
    // database again.
    database.reset();
    if (!closed) ThrowCaseExportDaoError(error.description, __FILE__, __LINE__);
    if (const int failure = plat::fs::replaceFile(m_databaseTemp, m_databaseTarget); failure != 0)
        ThrowCaseExportFileError(m_databaseTarget + ": " + CaseExportErrorText(failure), __FILE__, __LINE__);
    m_databaseTemp.clear();
}

// Builds the definition from a column list, numbering the fields from 1. A flagged column also
// gets an index of its own name: DOCUMENTS ends up with a primary index on "Index" and a unique
// one on "ID", while IMAGES has just the primary one.
void CPubCaseExportMDB::CreateTable(const std::string& name, const ColumnDef* columns) {
    plat::db::JetTableDef table;
    table.name = name;
    int ordinal = 0;
    for (const ColumnDef* c = columns; c->name; ++c) {
        plat::db::JetFieldDef field;
        field.name = c->name;
        field.type = c->type;
        field.size = c->size;
        // Only the automatic numbering is an attribute of the field; the unique flag is expressed
        // through the index below.
        field.attributes = c->flags & kAutoIncrement;
        field.ordinal = ++ordinal;
        field.required = false;
        // Writers store empty strings, for instance as the Volume of an exhibit row, so text
        // columns have to accept them.
        field.allowZeroLength = c->type == T || c->type == M;
        table.fields.push_back(field);
        if (c->flags & (kAutoIncrement | kUniqueIndex)) {
            plat::db::JetIndexDef index;
            index.name = c->name;
            index.field = c->name;
            index.primary = (c->flags & kAutoIncrement) != 0;
            index.unique = true;
            index.required = true;
            table.indexes.push_back(index);
        }
    }
    plat::db::Error error;
    if (!database->appendTable(table, error)) ThrowCaseExportDaoError(error.description, __FILE__, __LINE__);
}

// Stops at the first folder that cannot be made and returns false. A folder that already exists
// counts as made, so exporting into the same case folder again works.
bool CPubCaseExportMDB::CreateCaseFolders(const std::string& folder) {
    bool ok = CreateSubFolder(folder, "");
    for (const char* sub : CaseSubFolders()) {
        if (!ok) break;
        ok = CreateSubFolder(folder + "/" + sub, "");
    }
    return ok;
}

void CPubCaseExportMDB::AddCaseInfoRow() {
    // The cut comes before the dots are removed, so a dot that ends up last because of the cut
    // goes as well. "Case Inc." is stored as "Case Inc".
    std::string name = m_caseName.substr(0, 255);
    while (!name.empty() && name.back() == '.') name.pop_back();
    Rows rows(*database, "CaseInfo", kCaseInfo);
    rows.AddNew();
    rows.Set("CaseName", name);
    rows.Update();
}

void CPubCaseExportMDB::AddGeneralRow(const std::string& databasePath) {
    std::string name = m_caseName.substr(0, 255);
    while (!name.empty() && name.back() == '.') name.pop_back();
    // The folder values below repeat this path with a closing "/". A folder added or renamed here
    // must also change in GeneralTableRecordLength and CaseSubFolders.
    const std::string folder = FolderPart(databasePath);
    Rows rows(*database, "General", kGeneral);
    rows.AddNew();
    // A date value put into a text column; GeneralTableRecordLength measures the same value
    // through toText.
    rows.Set("Creation Date", Variant::date(Now().GetValue()));
    rows.Set("CreatedBy", m_userName);
    rows.Set("Version", std::string("2.6"));
    rows.Set("CaseName", name);
    rows.Set("File", databasePath);
    rows.Set("LastSize", Variant::int32(40960));
    rows.Set("CaseItems", folder + "/CaseItems/");
    rows.Set("Exports", folder + "/Exports/");
    rows.Set("OCRText", folder + "/OCRText/");
    rows.Set("Selective", folder + "/Selective/");
    rows.Set("Bullets", folder + "/CaseItems/Bullets/");
    rows.Set("Captures", folder + "/CaseItems/Captures/");
    rows.Set("TextClips", folder + "/CaseItems/TextClips/");
    rows.Set("TimeLines", folder + "/CaseItems/TimeLines/");
    rows.Set("Other", folder + "/CaseItems/Other/");
    rows.Set("Stills", folder + "/CaseItems/Stills/");
    rows.Update();
}

void CPubCaseExportMDB::AddPresOrderRow() {
    Rows rows(*database, "PresOrder", kPresOrder);
    rows.AddNew();
    rows.Set("Name", std::string("Default"));
    rows.Set("Order", Variant::int32(1));
    rows.Update();
}

// Transcripts -----------------------------------------------------------------------------------

void CPubCaseExportMDB::AddTranscripts(const std::string& caseFolder) {
    CPubBundleEnumerator<CPubBundleTranscript>& transcripts = m_bundle->GetTranscriptIterator();
    // The iterator belongs to the bundle and may have been used before, so it is rewound. The
    // records are gathered first, and AddTranscript runs when the walk is over.
    transcripts.Reset();
    std::vector<CPubBundleTranscript> records;
    CPubBundleTranscript record;
    while (transcripts.Next(record)) records.push_back(record);
    for (const CPubBundleTranscript& each : records) {
        m_title = "Exporting " + each.m_strGUID;
        AddTranscript(caseFolder, each);
    }
}

// PIDs 3, 3, -1 and 4 in that order give TRAN003, TRAN004, TRAN005 and TRAN006: the last one finds
// its own number taken. The three digits are a minimum, so 1000 gives TRAN1000. The order of the
// transcripts therefore affects the names.
std::string CPubCaseExportMDB::LineTableName(int pid) {
    // Two transcripts never share a table: a PID below 0 or one already used takes the next
    // number above the largest used.
    if (pid < 0 || m_usedTables.count(pid)) pid = m_usedTables.empty() ? 1 : *m_usedTables.rbegin() + 1;
    m_usedTables.insert(pid);
    return Printf("TRAN%03d", pid);
}

// Writes one transcript in dependent steps: its line table, its TRANSCRIPTS row, the video copies
// and their rows, then the lines. The table name is chosen once and passed on, because a second
// call to LineTableName would reserve another number.
void CPubCaseExportMDB::AddTranscript(const std::string& caseFolder, const CPubBundleTranscript& record) {
    std::string path;
    ResolveLocator(path, record);
    if (path.empty() || !CTXSessionMgr::IsFileIntact(path.c_str()))
        ThrowCaseExportInvalidData(__FILE__, __LINE__);
    CTXSessionMgr sessions;
    CTXFile* transcript = sessions.OpenSession(path.c_str(), nullptr);
    if (!transcript) ThrowCaseExportInvalidData(__FILE__, __LINE__);
    ScopeGuard close([&] { sessions.CloseSession(transcript); });

    const std::string table = LineTableName(record.m_nPID);
    CreateTable(table, kLineTable);
    const unsigned pages = transcript->GetPageCount();
    // These are the page numbers the transcript gives, which need not start at 1. An empty
    // transcript is recorded as page 1 to 1.
    const int firstPage = pages ? static_cast<int>(transcript->GetPageNumber(0)) : 1;
    const int lastPage = pages ? static_cast<int>(transcript->GetPageNumber(pages - 1)) : 1;
    const WitnessNames witness = WitnessOf(*transcript);
    AddTranscriptRow(record.m_strGUID, table, record.m_date, firstPage, lastPage, record.m_bIsMediaPresent,
                     witness.first, witness.last);
    if (record.m_bIsMediaPresent) {
        if (!LoadVideoData(record, videoData)) videoData.Clear();
        // Holds one result per video source at the same index; AddVideoRows uses it to skip the
        // rows of files that are not there.
        const std::vector<bool> copied = CopyVideoFiles(caseFolder, record.m_strGUID);
        AddVideoRows(caseFolder, record.m_strGUID, table, copied);
    } else {
        // The video data is a member shared by the transcripts. Without this, a transcript with no
        // media would take its line times from the one exported before it.
        videoData.Clear();
    }
    // Has to follow both branches, since the times are derived from whatever the video data now
    // holds.
    BuildLineTimes();
    AddLineRows(table, *transcript);
}

void CPubCaseExportMDB::AddTranscriptRow(const std::string& guid, const std::string& lineTable,
                                         const OleDateTime& date, int firstPage, int lastPage, bool media,
                                         const std::string& firstName, const std::string& lastName) {
    Rows rows(*database, "Transcripts", kTranscripts);
    rows.AddNew();
    // The guid also forms the Group of this transcript's VIDEOS rows, and both kinds of row name
    // the line table in TranTable. These shared values tie the tables together.
    rows.Set("Group", guid);
    rows.Set("ID", guid);
    rows.Set("PageNum", std::string("1"));
    rows.Set("SourceID", rows.NextCount());
    rows.Set("AddedBy", m_userName);
    // Flags are written in Jet's form, -1 for true and 0 for false.
    rows.Set("IsRoot", std::string("-1"));
    rows.Set("IsMulti", std::string("0"));
    rows.Set("NoResize", std::string("0"));
    rows.Set("DateAdded", Variant::date(Now().GetValue()));
    rows.Set("SegmentInfo", std::string(kSegmentInfo));
    rows.Set("Tag", std::string("0"));
    rows.Set("HasVideo", Variant::int32(media ? 1 : 0));
    rows.Set("Date", DateText(date));
    rows.Set("FirstName", firstName);
    rows.Set("LastName", lastName);
    rows.Set("MediaGroup", guid);
    rows.Set("StartPage", Variant::int32(firstPage));
    rows.Set("EndPage", Variant::int32(lastPage));
    // A fixed value in the case database; the Info row of a single-transcript database holds a
    // counted one instead.
    rows.Set("LinesPerPage", std::string("25"));
    rows.Set("TranTable", lineTable);
    rows.Set("Complete", std::string("0"));
    rows.Update();
}

// A failed copy does not end the export: the video is noted in m_leftOut for the final report and
// marked false in the result. A destination path that is too long does throw and ends it.
std::vector<bool> CPubCaseExportMDB::CopyVideoFiles(const std::string& caseFolder, const std::string& guid) {
    std::vector<bool> copied;
    for (const CCaseVideo& source : videoData.sources) {
        // AddVideoRows builds the file name with the same expression; change both together, or its
        // rows will name files that do not exist.
        const std::string destination = caseFolder + "/CaseItems/Videos/" + Safe(FileNamePart(source.sourcePath));
        CheckPathLength(destination);
        const bool ok = CopyCaseVideoFile(source, guid, destination);
        if (!ok) m_leftOut.push_back("video " + source.sourcePath);
        copied.push_back(ok);
    }
    return copied;
}

// Lays the videos end to end on one time line. Durations of 60000 and 90500 ms give lengths 60 and
// 90.5, offsets 0 and 60, and IDs ending in " - 1" and " - 2". If the first was not copied, the
// second still has sequence 2 and offset 60, in agreement with the line times.
void CPubCaseExportMDB::AddVideoRows(const std::string& caseFolder, const std::string& guid,
                                     const std::string& lineTable, const std::vector<bool>& copied) {
    Rows rows(*database, "Videos", kVideos);
    double offset = 0;
    int sequence = 0;
    for (std::size_t i = 0; i < videoData.sources.size(); ++i) {
        const CCaseVideo& source = videoData.sources[i];
        const double seconds = source.duration / 1000.0;
        ++sequence;
        // A video that was not copied gets no row; the later ones keep their offsets.
        if (i < copied.size() && copied[i]) {
            rows.AddNew();
            rows.Set("Group", guid);
            rows.Set("ID", Printf("%s - %d", guid.c_str(), sequence));
            rows.Set("PageNum", Variant::int32(sequence));
            rows.Set("SourceID", rows.NextCount());
            // The folder with its closing separator and the copy's size, as the exhibit rows give
            // theirs.
            const std::string folder = caseFolder + "/CaseItems/Videos/";
            const std::string file = Safe(FileNamePart(source.sourcePath));
            plat::fs::Status status;
            // When the copy's size cannot be read, FileSize is left unset and the row is still
            // written.
            const bool measured = plat::fs::status(folder + file, status) == 0;
            rows.Set("Filepath", folder);
            rows.Set("File", file);
            rows.Set("AddedBy", m_userName);
            rows.Set("IsRoot", std::string("-1"));
            rows.Set("IsMulti", std::string("0"));
            rows.Set("NoResize", std::string("0"));
            rows.Set("DateAdded", Variant::date(Now().GetValue()));
            // For 90.5 seconds this gives "0|90.500|0.0+0.0|0".
            rows.Set("SegmentInfo", Printf("%d|%0.3f|%d.%d+%d.%d|%d", 0, seconds, 0, 0, 0, 0, 0));
            rows.Set("Tag", std::string("0"));
            rows.Set("TranTable", lineTable);
            rows.Set("Length", Variant::dbl(seconds));
            rows.Set("Offset", Variant::dbl(offset));
            if (measured) rows.Set("FileSize", Printf("%lld", static_cast<long long>(status.size)));
            rows.Set("Sequence", Variant::int32(sequence));
            rows.Update();
        }
        // Stands outside the condition so that a video without a row still moves the later ones
        // along.
        offset += seconds;
    }
}

void CPubCaseExportMDB::BuildLineTimes() {
    // The first point of a line in source order gives its time, plus the durations of the
    // sources before it.
    m_lineTimes.clear();
    // With a first source of 60000 ms, a point at 1500 ms in the second gives its line the time
    // 61500. The sum is held in a wider type and narrowed when it is stored.
    long long before = 0;
    for (const CCaseVideo& source : videoData.sources) {
        for (const CCaseVideoPoint& point : source.points) {
            // The page number is narrowed to 16 bits; FindLineTime does the same, so the keys
            // match.
            const std::pair<int, int> key(static_cast<std::int16_t>(point.pageNumber), point.lineNumber);
            // emplace leaves an existing key alone, which is what makes the first point of a line
            // win.
            m_lineTimes.emplace(key, static_cast<int>(before + point.time));
        }
        before += source.duration;
    }
}

// Leaves the time untouched when the line has no point, so the caller has to start from a value of
// its own.
bool CPubCaseExportMDB::FindLineTime(int pageNumber, int lineNumber, int& time) const {
    const auto found = m_lineTimes.find({static_cast<std::int16_t>(pageNumber), lineNumber});
    if (found == m_lineTimes.end()) return false;
    time = found->second;
    return true;
}

// Writes an "LN" row per line and then a "PG" row with line number 0 to end the page, so a page of
// 25 lines gives 26 rows. Lines are counted from 1 on each page in chain order, and that count is
// the number looked up among the video points.
void CPubCaseExportMDB::AddLineRows(const std::string& table, CTXFile& transcript) {
    Rows rows(*database, table, kLineTable);
    const bool timed = !videoData.sources.empty();
    const unsigned count = transcript.GetPageCount();
    for (unsigned index = 0; index < count; ++index) {
        CTranscriptPage* page = transcript.GetPage(index);
        if (!page) ThrowCaseExportInvalidData(__FILE__, __LINE__);
        // Created inside the loop, so a page is given back before the next one is fetched, and
        // also when a row throws.
        ScopeGuard release([&] { transcript.ReleasePage(page); });
        const int pageNumber = static_cast<int>(page->GetPageNumber());
        int lineNumber = 0;
        for (CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext()) {
            ++lineNumber;
            rows.AddNew();
            int time = 0;
            // The lookup has to come first because it sets the time. A time of 0 leaves both
            // columns unset. 3725500 ms gives Timecode 3725.5 and Timestamp "01:02:05".
            if (timed && FindLineTime(pageNumber, lineNumber, time) && time > 0) {
                rows.Set("Timecode", Variant::single(static_cast<float>(time) / 1000.0f));
                rows.Set("Timestamp",
                         Printf("%02d:%02d:%02d", time / 3600000, time / 60000 % 60, time / 1000 % 60));
            }
            rows.Set("TEMP", std::string("LN"));
            rows.Set("PageNum", Variant::int32(pageNumber));
            rows.Set("LineNum", Variant::int32(lineNumber));
            rows.Set("NoDisplay", Variant::int16(0));
            // The stored text starts with the line number and four spaces, and line breaks become
            // spaces to keep it on one line. The prefix counts towards the 255 characters of the
            // column.
            std::string text = std::to_string(lineNumber) + "    " + line->GetText();
            for (char& c : text)
                if (c == '\n') c = ' ';
            rows.Set("Text", std::move(text));
            rows.Set("Redact", Variant::int16(0));
            rows.Update();
        }
        rows.AddNew();
        rows.Set("TEMP", std::string("PG"));
        rows.Set("PageNum", Variant::int32(pageNumber));
        rows.Set("LineNum", Variant::int32(0));
        rows.Set("NoDisplay", Variant::int16(0));
        rows.Set("Redact", std::string("0"));
        rows.Update();
    }
}

void CPubCaseExportMDB::AddInfoRow(CTXFile& transcript, const OleDateTime& date, const std::string& firstName,
                                   const std::string& lastName) {
    const unsigned count = transcript.GetPageCount();
    int linesPerPage = 25;
    if (count > 0) {
        // The lines per page are counted on the middle page: of 9 pages that is index 4, the
        // fifth. The default of 25 stands when there are no pages or the page cannot be fetched.
        if (CTranscriptPage* middle = transcript.GetPage(count / 2)) {
            int lines = 0;
            for (CNumberedLine* line = middle->GetFirstLine(); line; line = line->GetNext()) ++lines;
            linesPerPage = lines;
            transcript.ReleasePage(middle);
        }
    }
    Rows rows(*database, "Info", kInfo);
    rows.AddNew();
    rows.Set("FirstName", firstName.empty() ? std::string("_") : firstName);
    rows.Set("LastName", lastName.empty() ? std::string("_") : lastName);
    rows.Set("Date", DateText(date));
    rows.Set("StartPage", Variant::int32(count ? static_cast<int>(transcript.GetPageNumber(0)) : 1));
    rows.Set("EndPage", Variant::int32(count ? static_cast<int>(transcript.GetPageNumber(count - 1)) : 1));
    rows.Set("LinesPerPage", Variant::int32(linesPerPage));
    rows.Set("Complete", Variant::int32(-1));
    rows.Update();
}

// One row per video source, with seconds for Duration and a running Offset as in AddVideoRows.
// FullPath receives the bare file name, since this export does not copy the videos.
void CPubCaseExportMDB::AddMpegsRows(const std::string& guid) {
    Rows rows(*database, "MPEGS", kMpegs);
    double offset = 0;
    // Taken once before the loop, so the rows share one MediaGroup even if the date changes during
    // the export.
    const std::string today = DateText(Now());
    for (const CCaseVideo& source : videoData.sources) {
        const double seconds = source.duration / 1000.0;
        const std::string file = FileNamePart(source.sourcePath);
        rows.AddNew();
        rows.Set("MediaGroup", guid + " - " + today);
        rows.Set("ID", StemOf(file));
        rows.Set("FullPath", file);
        rows.Set("Duration", Variant::dbl(seconds));
        rows.Set("Offset", Variant::dbl(offset));
        rows.Update();
        offset += seconds;
    }
}

// Exhibits --------------------------------------------------------------------------------------

void CPubCaseExportMDB::AddExhibits(const std::string& caseFolder) {
    CCaseExhibitList exhibits;
    // Leaving here on an empty list also protects the division by the count below.
    if (!GetBundleExhibits(exhibits) || exhibits.empty()) return;
    const int count = static_cast<int>(exhibits.size());
    // Whole percent per exhibit: 3 exhibits give 26 each, and more than 80 give 0.
    const int step = 80 / count;
    int number = 0;
    for (const auto& exhibit : exhibits) {
        m_message = Printf("Exporting exhibit %d of %d", ++number, count);
        UpdateProgress(false);
        // AddExhibitRows makes the same test. The two must agree, or the rows would point to a
        // folder other than the one written to.
        const bool document = exhibit->auxData.m_bIsImage && !exhibit->isPdf;
        const std::string folder = caseFolder + (document ? "/CaseItems/Documents" : "/CaseItems/Other");
        std::string fileName;
        std::string id;
        if (!WriteExhibit(folder, *exhibit, step, fileName, id)) {
            // No file, no row: the failure names it once the others are written.
            m_leftOut.push_back(ExhibitLabel(m_bundle, *exhibit));
            continue;
        }
        AddExhibitRows(caseFolder, *exhibit, fileName, id);
        m_percent += step;
        UpdateProgress(true);
    }
}

// Gives a name not yet handed out for this folder by this exporter; files already on disk are not
// looked at. Case is ignored in the comparison: after "Map.tif", a request for "map.tif" gives
// "map-2.tif" and the next gives "map-3.tif". A name stays reserved even if writing its file
// fails.
std::string CPubCaseExportMDB::UniqueName(const std::string& folder, const std::string& stem,
                                          const std::string& extension) {
    std::set<std::string>& written = m_writtenNames[folder];
    std::string name = stem + extension;
    for (int n = 2; written.count(Lower(name)); ++n) name = stem + "-" + std::to_string(n) + extension;
    written.insert(Lower(name));
    return name;
}

// Collects fractions of a percent and moves the display when they pass 1. With a step of 26 and
// one page a tick adds 0.52, so the second tick reaches 1.04, adds one percent and starts again
// from 0.
void CPubCaseExportMDB::ProgressTick() {
    exhibitProgressCarry += exhibitProgressStep;
    if (exhibitProgressCarry > 1) {
        m_percent += 1;
        exhibitProgressCarry = 0;
        UpdateProgress(true);
    }
}

// Writes one exhibit file in one of three ways: a PDF is extracted, an image is saved as TIFF, and
// another kind has its stored document copied. It returns false when no file results. The name and
// ID are set before writing, so they mean something just when the result is true.
bool CPubCaseExportMDB::WriteExhibit(const std::string& folder, const CCaseExhibit& exhibit, int step,
                                     std::string& fileName, std::string& id) {
    const int pages = ExhibitPageCount(exhibit);
    exhibitProgressCarry = 0;
    // An exhibit without pages counts as one here, which avoids dividing by zero.
    exhibitProgressStep = static_cast<float>(step) / static_cast<float>(pages > 0 ? pages : 1) / 50.0f;
    const std::string safe = Safe(exhibit.auxData.m_strName);

    if (exhibit.isPdf) {
        VXLogPPDebug("PDF");
        // A name that already ends in ".pdf" keeps its own spelling and the ID includes it:
        // "Map.PDF" gives both file and ID. "Map" gives the file "Map.pdf" and the ID "Map".
        if (EndsWithNoCase(safe, ".pdf")) {
            fileName = UniqueName(folder, StemOf(safe), safe.substr(safe.size() - 4));
            id = fileName;
        } else {
            fileName = UniqueName(folder, safe, ".pdf");
            id = fileName.substr(0, fileName.size() - 4);
        }
        const std::string target = folder + "/" + fileName;
        IExhibitFiles* files = GetExhibitFiles();
        const bool saved = files && files->ExtractNativeFile(exhibit.path, target);
        VXLogPPDebugF("Save of input PEX file 0 as %s %s", target.c_str(), saved ? "succeeded" : "failed");
        if (saved) ProgressTick();
        return saved;
    }

    if (exhibit.auxData.m_bIsImage) {
        fileName = UniqueName(folder, safe, ".tif");
        // SavePEXAs receives the folder, this ID and ".tif" separately, so the ID has to be the
        // unique file name without its extension. The existence test below depends on that match.
        id = fileName.substr(0, fileName.size() - 4);
        int result = 0;
        try {
            result =
                TzImage::CImageManager::SavePEXAs(exhibit.path, folder, id, ".tif", nullptr, nullptr, false);
        } catch (CVXException* e) {
            // The exception is thrown as a pointer and must be deleted here. The result stays 0,
            // so the exhibit is reported as left out and the export goes on.
            e->Delete();
        }
        return result == 1 && plat::fs::exists(folder + "/" + fileName);
    }

    // Another exhibit: its stored document under the safe name with the document's extension;
    // the rows name it by the safe name.
    const std::string extension = NativeExtension(exhibit);
    // With the document extension ".xls", the name "Budget" gives the file "Budget.xls" and the ID
    // "Budget"; a second one gives "Budget-2.xls" and "Budget-2".
    if (!extension.empty() && !EndsWithNoCase(safe, extension.c_str())) {
        fileName = UniqueName(folder, safe, extension);
        id = fileName.substr(0, fileName.size() - extension.size());
    } else {
        // Splitting at the last dot puts a number before the extension: a second "Budget.xls"
        // becomes "Budget-2.xls", and the ID is the whole name. A name whose last dot is its first
        // character, such as ".notes", counts as having no extension.
        const std::size_t dot = safe.rfind('.');
        fileName = dot == std::string::npos || dot == 0
                       ? UniqueName(folder, safe, "")
                       : UniqueName(folder, safe.substr(0, dot), safe.substr(dot));
        id = fileName;
    }
    const std::string destination = folder + "/" + fileName;
    VXLogPPDebugF("Exhibit destination path: %s", destination.c_str());
    std::unique_ptr<IPEXFile> package = OpenExhibitPackage(exhibit.path);
    if (!package) return false;
    bool ok = false;
    std::string extracted;
    // The extracted file is copied while the package is still open; keep this ahead of Close.
    if (package->GetFile(0, extracted)) {
        ok = plat::fs::copyFile(extracted, destination, false) == 0;
    } else {
        VXLogPPDebug("IPEXFile::GetFile(0) failed");
    }
    VXLogPPDebugF("Save of input PEX file 0 as %s %s", destination.c_str(), ok ? "succeeded" : "failed");
    package->Close();
    return ok;
}

void CPubCaseExportMDB::AddExhibitRows(const std::string& caseFolder, const CCaseExhibit& exhibit,
                                       const std::string& fileName, const std::string& id) {
    const bool document = exhibit.auxData.m_bIsImage && !exhibit.isPdf;
    // Without drive letters the volume stays empty and the folder is the case folder's full path,
    // as the General and VIDEOS rows give their folders: Filepath and File name the file written.
    const std::string filePath = caseFolder + (document ? "/CaseItems/Documents/" : "/CaseItems/Other/");
    const int pages = ExhibitPageCount(exhibit);
    plat::fs::Status status;
    // The exhibit file must have been written before this method is called, because its size is
    // read from disk. If that fails, the rows are written without FileSize.
    const bool measured = plat::fs::status(filePath + fileName, status) == 0;

    // Sets the columns that MISCEX and DOCUMENTS rows have in common. It must be called between
    // AddNew and Update, and once per row, since SourceID is taken from the current number of
    // rows.
    auto common = [&](Rows& rows) {
        rows.Set("SourceID", rows.NextCount());
        rows.Set("Volume", std::string());
        rows.Set("Filepath", filePath);
        rows.Set("File", fileName);
        if (!exhibit.auxData.m_strDescription.empty())
            rows.Set("Description", exhibit.auxData.m_strDescription);
        rows.Set("ExhibitNum", exhibit.auxData.m_strExhibitNumber);
        rows.Set("AddedBy", m_userName);
        rows.Set("IsRoot", Variant::int16(-1));
        rows.Set("IsMulti", Variant::int16(pages >= 2 ? -1 : 0));
        rows.Set("NoResize", Variant::int16(0));
        rows.Set("DateAdded", Variant::date(Now().GetValue()));
        rows.Set("SegmentInfo", std::string(kSegmentInfo));
        rows.Set("Tag", Variant::int16(0));
        if (measured) rows.Set("FileSize", Printf("%lld", static_cast<long long>(status.size)));
    };

    // PDFs and other non-image exhibits get a single row however many pages they have.
    if (!document) {
        Rows rows(*database, "MISCEX", kImages);
        rows.AddNew();
        rows.Set("StudioType", std::string("OTHER"));
        rows.Set("Group", std::string("Other Files"));
        rows.Set("ID", id);
        rows.Set("PageNum", Variant::int32(1));
        common(rows);
        rows.Update();
        return;
    }
    Rows rows(*database, "Documents", kDocuments);
    // One row per page: a three-page exhibit "Map" gets the IDs "Map", "Map-002" and "Map-003",
    // with the same file named in the three rows. A page count of 0 writes no rows.
    for (int page = 1; page <= pages; ++page) {
        rows.AddNew();
        rows.Set("Group", id);
        rows.Set("ID", page == 1 ? id : Printf("%s-%03d", id.c_str(), page));
        rows.Set("PageNum", Variant::int32(page));
        common(rows);
        // A duplicate ID ends the rows of this exhibit.
        if (!rows.Update()) return;
    }
}
