/*
 * Builds import records from load-file rows and gathers an error or warning text for what a row
 * gets wrong. Begin must come first, because it supplies the record and error lists that the row
 * methods write to. ProcessRow then either closes the record at the back of the list and opens
 * another, or adds one more file to it, as IsNewDocument decides. A row that fails leaves its
 * record in the list with the error flag set, and FinishRecord later removes it, so a last
 * FinishRecord is needed after the final row. Key-fact rows take their own path: they name no
 * files, and their records stay in the list even when their data has errors.
 */
#include "wizardlib/loadfile/LoadFileContentProcessor.h"

#include <filesystem>
#include <regex>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/Cp1252.h"
#include "wizardlib/loadfile/LoadFileMgr.h"
#include "wizardlib/loadfile/LoadFileTypes.h"
#include "wizardlib/records/DataImportData.h"

namespace {

// A value no load file holds, so that the first row of a run starts a document.
constexpr const char* kNoValueYet = "{FA3A645D-9EC0-45EC-B68F-3E184A30F95D}";

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Text made up of nothing but white space gives an empty string, so the search for the last
// character below always finds one.
std::string trimmed(const std::string& text) {
    constexpr const char* kWhite = " \t\r\n";
    const auto first = text.find_first_not_of(kWhite);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

std::string format(const char* pattern, const std::string& a, const std::string& b = {}) {
    std::string out = pattern;
    if (auto pos = out.find("%s"); pos != std::string::npos) {
        out.replace(pos, 2, a);
        // The search for the second placeholder starts behind the inserted text, so a "%s" that
        // happens to stand in a cell's value is left alone. With a single placeholder, b goes
        // unused.
        if (pos = out.find("%s", pos + a.size()); pos != std::string::npos) out.replace(pos, 2, b);
    }
    return out;
}

// A dated field: its item kind (0 for the record's own date), the row message and the log line
// of a value that is no date.
struct DateField {
    // Points at the shared target name, so the lookup compares the string's contents and the table
    // holds no copy.
    const std::string* name;
    int kind;
    const char* message;
    const char* logLine;
};

// Null means that the name is no date column, which lets InitRowProperties use the lookup itself
// as a branch condition. The result points into a static table and stays valid.
const DateField* findDateField(const std::string& name) {
    static const DateField kFields[] = {
        {&loadfile::kDate, 0, "Date; String = %s", "Date conversion error; offending string: %s"},
        {&loadfile::kDateAccessed, 4, "Access Date; String = %s",
         "Access Date conversion error; offending string: %s"},
        {&loadfile::kDateCreated, 3, "Create Date; String = %s",
         "Create Date conversion error; offending string:g %s"},
        {&loadfile::kDateModified, 5, "Modify Date; String = %s",
         "Modify Date conversion error; offending string: %s"},
        {&loadfile::kDatePrinted, 6, "Printed Date; String = %s",
         "Printed Date conversion error; offending string: %s"},
        {&loadfile::kDateReceived, 2, "Received Date; String = %s",
         "Received Date conversion error; offending string: %s"},
        {&loadfile::kDateSent, 1, "Sent Date; String = %s",
         "Seng Date conversion error; offending string: %s"},
    };
    for (const auto& field : kFields)
        if (*field.name == name) return &field;
    return nullptr;
}

// The value of a cell without one leading and one trailing double quote, and without one leading
// and one trailing text qualifier when the load file's qualifier is another single character: a
// load file read as "Custom" (an automatic load file) keeps its qualifiers, e.g. "þ" around every
// value, which would otherwise stay in names, dates and file paths.
std::string unquoted(const std::string& value, char qualifier = '"') {
    std::string out = value;
    // The double quote goes first, then the qualifier, one of each per end: with qualifier þ,
    // "þabcþ" in double quotes becomes abc, while þ"abc"þ keeps its inner double quotes. A value
    // that is one lone mark ends up empty, which is why emptiness is tested again before the back
    // is read.
    for (const char mark : {'"', qualifier}) {
        if (!out.empty() && out.front() == mark) out.erase(0, 1);
        if (!out.empty() && out.back() == mark) out.pop_back();
        // When the qualifier is the double quote itself, a second pass would strip another pair,
        // so ""a"" would lose quotes that belong to the value.
        if (mark == qualifier) break;
    }
    return out;
}

// The folder part of a path (drive and folder, with the trailing separator), as the C library's
// path splitter gives it.
std::string folderOf(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && !isSeparator(path[end - 1])) --end;
    // A drive without a folder has no separator to stop at: "C:a.dat" gives "C:", "C:\in\a.dat"
    // gives "C:\in\", and a bare "a.dat" gives an empty folder.
    if (end == 0 && path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    return path.substr(0, end);
}

// The name of a path without folder and extension.
std::string stemOf(const std::string& path) {
    std::size_t start = path.size();
    while (start > 0 && !isSeparator(path[start - 1])) --start;
    std::string name = path.substr(start);
    // The cut is at the last dot, so "scan.01.tif" becomes "scan.01". A name without a dot stays
    // whole.
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    return name;
}

// Opens the file for reading, sharing it with everyone, and closes it again.
bool opens(const std::string& name) {
    plat::fs::File file;
    // A true result from open means failure here, hence the inverted return.
    if (file.open(name, plat::fs::Access::Read, plat::fs::Share::ReadWrite,
                  plat::fs::Disposition::OpenExisting))
        return false;
    file.close();
    return true;
}

// The absolute path of a name that opened, as a system name.
std::string absoluteName(const std::string& name) {
    // A name that can't be turned into a host path, or made absolute, is kept as it was given; the
    // file did open under that name, so this is no row error.
    const auto host = plat::fs::hostPath(name);
    if (!host) return name;
    std::error_code error;
    const auto absolute = std::filesystem::absolute(*host, error);
    return error ? name : plat::fs::fromHost(absolute.lexically_normal().string());
}

// Matches a time of day anywhere in a text: one or two digits followed by am or pm ("3 PM"), or by
// one or two groups of colon and two digits ("14:30", "2:30:05 pm"). A plain date such as
// "12/05/2003" doesn't match. The expression is compiled once, on first use.
const std::regex& timePattern() {
    static const std::regex pattern(R"((\d{1,2})(\s?([aApP][mM])|((:\d{2}){1,2})\s?([aApP][mM])?))",
                                    std::regex::ECMAScript);
    return pattern;
}

}  // namespace

CLoadFileContentProcessor::CLoadFileContentProcessor() : m_strNewDocValue(kNoValueYet) {}
CLoadFileContentProcessor::~CLoadFileContentProcessor() = default;

void CLoadFileContentProcessor::SetCustPropDefs(ICustPropDefCollection* defs) {
    // The host owns the definitions; records share a handle that never deletes them.
    m_custPropDefs =
        defs ? std::shared_ptr<ICustPropDefCollection>(defs, [](ICustPropDefCollection*) {}) : nullptr;
}

void CLoadFileContentProcessor::Begin(const std::string& loadFilePath, const std::string& newDocColumn,
                                      std::int32_t newDocMode, std::vector<CDataImportData>& records,
                                      std::vector<std::string>& errors, bool keyFacts) {
    m_bKeyFacts = keyFacts;
    m_pRecords = &records;
    records.clear();
    // Mode 0 works through the empty column name, which IsNewDocument answers with true before it
    // looks at the mode.
    m_strNewDocColumn = newDocMode == 0 ? std::string() : newDocColumn;
    m_nNewDocMode = newDocMode;
    // Each run starts a document at its first row, whatever the last run ended with.
    m_strNewDocValue = kNoValueYet;
    m_nRow = 0;
    m_bInError = false;
    m_strMessage.clear();
    m_pErrors = &errors;
    errors.clear();
    // Key-fact runs keep the whole path, since they look up no files and need the load file's name
    // for their messages. Document runs keep the folder with its trailing separator, so that
    // ResolveFile can append a relative name directly.
    m_strBaseFolder = keyFacts ? loadFilePath : folderOf(loadFilePath);
}

bool CLoadFileContentProcessor::ProcessRow(int rowNumber, const Row& row,
                                           const std::list<std::uint32_t>& groupIds,
                                           const std::string& textQual, const std::string& subfieldDelim,
                                           bool ocr, std::uint32_t category) {
    // Without a preceding Begin there are no lists to write to, and the row is refused without a
    // message.
    if (!m_pRecords || !m_pErrors) return false;
    m_nRow = rowNumber;
    // The qualifier has to be decoded before the row is read, because AddRowProperties gets no
    // marker arguments and relies on what is stored here.
    UseMarkers(textQual, subfieldDelim);
    // A row that continues a document while there is none (the first row of a run in mode 1
    // with an empty marker) starts one, so that its file has a record to go to.
    if (IsNewDocument(row) || m_pRecords->empty()) {
        // The previous record must be closed before the new one is appended: FinishRecord judges
        // and removes the record at the back of the list, and InitRowProperties clears the error
        // flag it depends on.
        FinishRecord();
        return InitRowProperties(row, groupIds, textQual, subfieldDelim, ocr, category);
    }
    return AddRowProperties(row);
}

// Works on the raw cell text, with its qualifiers still in place. A row that lacks the marker
// column starts a document, as does an unknown mode.
bool CLoadFileContentProcessor::IsNewDocument(const Row& row) {
    if (m_strNewDocColumn.empty()) return true;
    const CLoadFileContentProperty* cell = nullptr;
    for (const auto& property : row)
        if (property.m_strName == m_strNewDocColumn) {
            cell = &property;
            break;
        }
    if (!cell) return true;
    switch (m_nNewDocMode) {
        case 1:
            return !cell->m_strValue.empty();
        case 2:
            // Mode 2 starts a document where the value changes, so the values A, A, B, A start
            // three documents, at the first, third and fourth row. The value is remembered here,
            // so asking twice about the same row gives a different answer the second time.
            if (cell->m_strValue == m_strNewDocValue) return false;
            m_strNewDocValue = cell->m_strValue;
            return true;
        default:
            return true;
    }
}

void CLoadFileContentProcessor::UseMarkers(const std::string& textQual, const std::string& subfieldDelim) {
    // The flag matters for the first call: two empty texts equal the initial members, and without
    // it they would count as already decoded.
    if (m_bMarkersSet && textQual == m_strQualText && subfieldDelim == m_strSubfieldText) return;
    m_strQualText = textQual;
    m_strQualChars = CLoadFileMarker(textQual).GetChars();
    m_strSubfieldText = subfieldDelim;
    m_strSubfieldChars = CLoadFileMarker(subfieldDelim).GetChars();
    // A qualifier of no or several characters can't be stripped as a single mark, so unquoted
    // falls back to double quotes alone.
    m_cQualifier = m_strQualChars.size() == 1 ? m_strQualChars[0] : '"';
    m_bMarkersSet = true;
}

// Marks the current record as lost as well as reporting the error: FinishRecord drops a record
// once this flag is set. Messages about single bad fields go straight to the error list instead,
// so that their record survives.
void CLoadFileContentProcessor::Fail(const std::string& message) {
    m_strMessage = message;
    m_bInError = true;
    m_pErrors->push_back(RowError(message));
}

std::string CLoadFileContentProcessor::RowError(const std::string& message) const {
    return "Error row " + std::to_string(m_nRow) + ": " + message;
}

void CLoadFileContentProcessor::FinishRecord() {
    // Key-fact records have no file names and would all be dropped by the check below.
    if (m_bKeyFacts || !m_pRecords || !m_pErrors) return;
    if (!m_bInError && !m_pRecords->empty() && m_pRecords->back().GetFileNames().empty())
        Fail("Error attempting to add content with no files.");
    if (m_bInError && !m_pRecords->empty()) {
        m_pRecords->pop_back();
        // The failed record is gone; a second call must not drop the one before it.
        m_bInError = false;
    }
}

void CLoadFileContentProcessor::PrepareRecord(CDataImportData& record) {
    if (m_custPropDefs) record.SetCustPropDefs(m_custPropDefs);
}

bool CLoadFileContentProcessor::InitRowProperties(const Row& row, const std::list<std::uint32_t>& groupIds,
                                                  const std::string& textQual,
                                                  const std::string& subfieldDelim, bool ocr,
                                                  std::uint32_t category) {
    VXLogPPDebug(__PRETTY_FUNCTION__);
    UseMarkers(textQual, subfieldDelim);
    // The record joins the list before it is filled, so a row that fails leaves a partly filled
    // record at the back. Appending can move the records already in the list, so references to
    // them must be taken after this line.
    m_pRecords->emplace_back();
    PrepareRecord(m_pRecords->back());
    if (m_bKeyFacts) {
        // The key fact must be attached first; InitRowPropertiesKeyfacts returns false for a
        // record without one.
        m_pRecords->back().KeyfactImportData(new CKeyfactImportData);
        return InitRowPropertiesKeyfacts(m_pRecords->back(), row, groupIds);
    }

    m_bInError = false;
    m_strMessage.clear();
    if (!groupIds.empty()) m_pRecords->back().SetGroupIds(groupIds);

    std::string fullName, folder, fileName;
    std::vector<RowMessage> messages;
    std::vector<std::string> notes, notesAndAuthors;
    OleDateTime created, modified;  // the zero date, valid, when the row gives none

    for (const auto& property : row) {
        CDataImportData& record = m_pRecords->back();
        std::string value = unquoted(property.m_strValue, m_cQualifier);
        // An empty cell leaves the field untouched, so it neither overwrites anything nor causes a
        // date error or an unknown-field warning.
        if (value.empty()) continue;
        const std::string& name = property.m_strName;

        if (name == loadfile::kBatesNumber) {
            // One column can hold a range, cut at its first dash: "A001 - A009" gives start A001
            // and end A009. Without a dash the value is the start and the end isn't set.
            if (const auto dash = value.find('-'); dash != std::string::npos) {
                record.SetBatesStart(trimmed(value.substr(0, dash)));
                record.SetBatesEnd(trimmed(value.substr(dash + 1)));
            } else {
                record.SetBatesStart(value);
            }
        } else if (name == loadfile::kBatesStart) {
            record.SetBatesStart(value);
        } else if (name == loadfile::kBatesEnd) {
            record.SetBatesEnd(value);
        } else if (name == loadfile::kTitle) {
            record.SetTitle(value, false);
        } else if (name == loadfile::kType) {
            record.SetType(value);
        } else if (name == loadfile::kAuthor) {
            record.SetAuthor(value);
        } else if (name == loadfile::kCC) {
            record.SetCC(value);
        } else if (name == loadfile::kBCC) {
            record.SetBCC(value);
        } else if (name == loadfile::kCustodian) {
            record.SetCustodian(value);
        } else if (name == loadfile::kTo || name == loadfile::kRecipient) {
            record.SetTo(value);
        } else if (const DateField* dated = findDateField(name)) {
            OleDateTime date;
            bool hasTime = false;
            if (ConvertDate(value, date, hasTime)) {
                if (dated->kind == 0) {
                    record.SetDate(date);
                    record.SetIsDatesTimeSet(hasTime);
                } else {
                    record.AddItemDate(dated->kind, date, hasTime);
                }
            } else {
                // Held back until the whole row is read, because the message names the file and
                // the file column may come after this one. A bad date doesn't fail the row.
                messages.push_back({2, format(dated->message, value)});
                VXLogPPInfo(format(dated->logLine, value).c_str());
            }
            if (dated->kind == 3) created = date;
            if (dated->kind == 5) modified = date;
        } else if (name == loadfile::kFilePath) {
            folder = value;
        } else if (name == loadfile::kFileName) {
            fileName = value;
        } else if (name == loadfile::kFilePathAndName) {
            ExpandVolumePath(value);
            fullName = value;
        } else if (name == loadfile::kDataGroups || name == loadfile::kDocLevelIssues ||
                   name == loadfile::kDocLevelNotes || name == loadfile::kDocLevelNotesAndAuthorsStored) {
            // Cut at the file's own qualifier and separator bytes (the parser delivered the
            // whole file in Windows-1252).
            const std::vector<std::string> pieces = SplitValues(value, m_strQualChars, m_strSubfieldChars);
            if (name == loadfile::kDataGroups) {
                // The outermost qualifiers are already gone from the value at this point, which is
                // the form SplitValues counts on.
                for (const auto& piece : pieces) record.AddItemGroupData(piece);
            } else if (name == loadfile::kDocLevelIssues) {
                for (const auto& piece : pieces) record.AddItemIssue(piece);
            } else {
                auto& list = name == loadfile::kDocLevelNotes ? notes : notesAndAuthors;
                list.insert(list.end(), pieces.begin(), pieces.end());
            }
        } else if (name == loadfile::kDovemarkDocumentGuid) {
            record.SetDvmDocGUID(value);
        } else if (property.m_nCustomPropId != 0 && m_custPropDefs) {
            // Reached only when no standard name matched, so a standard name wins over a custom
            // property id. With an id but no definitions, the column falls through to the branches
            // below.
            for (const auto& message :
                 m_custPropDefs->StoreValue(record, property.m_nCustomPropId, name.c_str(), value.c_str()))
                messages.push_back({message.kind, message.text});
        } else if (name == loadfile::kNewDoc) {
        } else {
            const std::string warning = format("Field %s does not map to a known property", name);
            VXLogPPWarn(warning.c_str());
            record.AddItemError(warning);
        }
    }

    CDataImportData& record = m_pRecords->back();
    // Gives the messages below a short name to show. It doesn't affect the lookup, since
    // ResolveFile uses the file name only when the full name is empty.
    if (fileName.empty() && !fullName.empty()) {
        std::size_t start = fullName.size();
        while (start > 0 && !isSeparator(fullName[start - 1])) --start;
        fileName = fullName.substr(start);
    }
    for (const auto& message : messages) {
        const std::string text = message.kind == 2
                                     ? "Error row " + std::to_string(m_nRow) + ": The file named " +
                                           fileName + " contains invalid data for the field " + message.text
                                     : "Warning row " + std::to_string(m_nRow) + ": The file named " +
                                           fileName + " " + message.text;
        record.AddItemError(text);
        m_pErrors->push_back(text);
    }
    // Notes are added after the loop because they carry the row's created and modified dates,
    // whose columns may follow the note columns.
    for (const auto& note : notes) record.AddItemNoteData(note, "", created, modified);
    // The pieces alternate between note and author, so four pieces make two notes. A last piece
    // without a partner is left out.
    for (std::size_t i = 0; i + 1 < notesAndAuthors.size(); i += 2)
        record.AddItemNoteData(notesAndAuthors[i], notesAndAuthors[i + 1], created, modified);

    const bool found = ResolveFile("initializing", fullName, folder, fileName);
    CDataImportData& filled = m_pRecords->back();
    // A title column takes precedence; otherwise the title comes from the file just added,
    // "D:\in\memo.doc" giving "memo". This needs the file to have been found, as the list of names
    // may be empty otherwise.
    if (found && filled.GetTitle().empty()) filled.SetTitle(stemOf(filled.GetFileNames().back()), true);
    filled.SetOCR(ocr);
    if (category != 0) filled.SetNavCatID(category);
    return found;
}

bool CLoadFileContentProcessor::InitRowPropertiesKeyfacts(CDataImportData& record, const Row& row,
                                                          const std::list<std::uint32_t>& groupIds) {
    CKeyfactImportData* keyfact = record.KeyfactImportData();
    if (!keyfact) {
        VXLogPPError(
            KVO_LOG_LOCATION("The CDataImportData object has not been properly initialized.").c_str());
        return false;
    }
    m_bInError = false;
    m_strMessage.clear();
    if (!groupIds.empty()) record.SetGroupIds(groupIds);

    // The table is built on the first key-fact row and shared by later ones.
    static const std::vector<KeyfactPropertyRow> kProperties = [] {
        std::vector<KeyfactPropertyRow> table;
        CKeyfactImportData::FillPropertyTable(table);
        return table;
    }();

    std::vector<RowMessage> messages;
    for (const auto& property : row) {
        const std::string value = unquoted(property.m_strValue, m_cQualifier);
        if (value.empty()) continue;
        // Custom properties are tried before the built-in ones, the reverse of the order for
        // document rows, and the row moves on even if storing the value produced messages.
        if (property.m_nCustomPropId != 0 && m_custPropDefs) {
            for (const auto& message : m_custPropDefs->StoreValue(record, property.m_nCustomPropId,
                                                                  property.m_strName.c_str(), value.c_str()))
                messages.push_back({message.kind, message.text});
            continue;
        }
        // A column that has no entry in the table is passed over without a warning, unlike an
        // unknown column in a document row.
        for (const auto& entry : kProperties) {
            if (entry->second != property.m_strName) continue;
            std::string error;
            if (!keyfact->SetProperty(entry->first, value, error))
                messages.push_back({2, format("%s; Data = %s", property.m_strName, value)});
            break;
        }
    }

    if (keyfact->m_titleSet) {
        if (!keyfact->m_startDate.IsValid() && keyfact->m_endDate.IsValid())
            messages.push_back({1, "End date set with no start date"});
    } else {
        // A key fact needs a title. Without one it is taken off the record, while the record
        // itself stays in the list and carries the error. The local pointer must not be used after
        // this.
        record.KeyfactImportData(nullptr);
        messages.push_back({2, format("%s; Data = %s", loadfile::kTitle, "Missing")});
    }

    // An error names the key-facts file, in the words of a document load file's row errors.
    std::size_t nameStart = m_strBaseFolder.size();
    while (nameStart > 0 && !isSeparator(m_strBaseFolder[nameStart - 1])) --nameStart;
    const std::string fileName = m_strBaseFolder.substr(nameStart);
    for (const auto& message : messages) {
        const std::string text = message.kind == 2
                                     ? "Error row " + std::to_string(m_nRow) + ": The file named " +
                                           fileName + " contains invalid data for the field " + message.text
                                     : "Warning row " + std::to_string(m_nRow) + ": " + message.text;
        VXLogPPInfo(text.c_str());
        record.AddItemError(text);
        m_pErrors->push_back(text);
    }
    // Bad or missing data still counts as a processed row; callers learn of it from the error
    // list, not from the result.
    return true;
}

bool CLoadFileContentProcessor::AddRowProperties(const Row& row) {
    VXLogPPDebug(__PRETTY_FUNCTION__);
    // Once a document has failed, its further rows aren't looked up, since the record is going to
    // be dropped anyway. Each such row adds an error of its own.
    if (m_bInError) {
        Fail("Attempt to append to data when in error.");
        return false;
    }
    std::string fullName, folder, fileName;
    for (const auto& property : row) {
        const std::string& name = property.m_strName;
        if (name == loadfile::kFilePath) {
            folder = unquoted(property.m_strValue, m_cQualifier);
        } else if (name == loadfile::kFileName) {
            fileName = unquoted(property.m_strValue, m_cQualifier);
        } else if (name == loadfile::kFilePathAndName) {
            fullName = unquoted(property.m_strValue, m_cQualifier);
            ExpandVolumePath(fullName);
        } else if (name != loadfile::kBatesNumber && name != loadfile::kBatesStart &&
                   name != loadfile::kBatesEnd && name != loadfile::kTitle && name != loadfile::kType &&
                   name != loadfile::kAuthor && name != loadfile::kTo && name != loadfile::kRecipient &&
                   name != loadfile::kDate && name != loadfile::kCC && name != loadfile::kBCC &&
                   name != loadfile::kNewDoc) {
            VXLogPPWarn(format("Field %s does not map to a known property", name).c_str());
        }
    }
    return ResolveFile("adding to", fullName, folder, fileName);
}

// Finds the row's file and adds it to the record at the back of the list. The name is tried as it
// stands, then below the load file's folder, then with a repeated folder name removed; the first
// that opens wins. A failure puts the record in error.
bool CLoadFileContentProcessor::ResolveFile(const std::string& verb, std::string fullName, std::string folder,
                                            const std::string& fileName) {
    if (fullName.empty()) {
        // The full path column has priority; folder and file name are joined only without it, with
        // a separator put in where the folder lacks one.
        if (!folder.empty() && !isSeparator(folder.back())) folder += '\\';
        fullName = folder + fileName;
    }
    if (fullName.empty()) {
        Fail(format("No filename specified %s when %s data", fullName, verb));
        return false;
    }

    std::string opened;
    if (opens(fullName)) {
        opened = fullName;
    } else {
        // Relative to the load file's folder.
        const std::string relative = isSeparator(fullName[0]) ? fullName.substr(1) : fullName;
        if (opens(m_strBaseFolder + relative)) {
            opened = m_strBaseFolder + relative;
        } else if (!isSeparator(fullName[0])) {
            // A name that repeats the load file's own folder as its first part.
            std::string base = m_strBaseFolder;
            if (!base.empty() && isSeparator(base.back())) base.pop_back();
            std::size_t start = base.size();
            while (start > 0 && !isSeparator(base[start - 1])) --start;
            const std::string lastFolder = base.substr(start);
            std::size_t firstSep = 0;
            while (firstSep < fullName.size() && !isSeparator(fullName[firstSep])) ++firstSep;
            // With the load file in "D:\exp\", the row's "exp\img\1.tif" is first tried below that
            // folder as "D:\exp\exp\img\1.tif". Its first part equals the folder's last, so it is
            // dropped and "D:\exp\img\1.tif" is tried. The comparison is exact, including letter
            // case.
            if (fullName.compare(0, firstSep, lastFolder) == 0) {
                const std::string rest =
                    firstSep < fullName.size() ? fullName.substr(firstSep + 1) : std::string();
                if (opens(base + '\\' + rest)) opened = base + '\\' + rest;
            }
        }
    }
    if (opened.empty()) {
        // One missing file costs the whole document: the record is dropped later together with the
        // files its earlier rows added.
        Fail(format("Unable to open file %s when %s data", fullName, verb));
        return false;
    }
    m_pRecords->back().AddFileName(absoluteName(opened));
    return true;
}

void CLoadFileContentProcessor::ExpandVolumePath(std::string& value) {
    // Ordinary paths pass through unchanged, so callers needn't test for the image form first.
    if (value.empty() || value[0] != '@') return;
    const auto first = value.find(';');
    if (first == std::string::npos) return;
    const auto last = value.rfind(';');
    // Takes what lies between the first and the last semicolon, so "@V1;a;b;1.tif;2" gives
    // "a\b\1.tif". With a single semicolon nothing lies between, the value becomes empty, and
    // ResolveFile turns to the folder and file name columns.
    std::string inner = value.substr(first + 1, last > first ? last - first - 1 : 0);
    for (char& c : inner)
        if (c == ';') c = '\\';
    value = inner;
}

std::vector<std::string> CLoadFileContentProcessor::SplitValues(const std::string& value,
                                                                const std::string& qualChars,
                                                                const std::string& separatorChars) {
    const bool oneCharQualifier = qualChars.size() == 1;
    // An empty value between two separators, written as one lone qualifier, gets its second one.
    std::string text;
    text.reserve(value.size() + 16);
    const std::string lone = oneCharQualifier && !separatorChars.empty()
                                 ? separatorChars + qualChars + separatorChars
                                 : std::string();
    for (std::size_t i = 0; i < value.size(); ++i) {
        // With qualifier þ and separator ; the value aþ;þ;þb holds a lone þ in the middle.
        // Doubling it gives aþ;þþ;þb, which the cut below turns into a, an empty piece and b;
        // otherwise the empty piece would be lost.
        if (!lone.empty() && value.compare(i, lone.size(), lone) == 0) {
            text += separatorChars + qualChars + qualChars + separatorChars;
            i += lone.size() - 1;
            continue;
        }
        text += value[i];
    }

    // Blanks and tabs between the qualified values go, unless they are the separator.
    std::string packed;
    packed.reserve(text.size() + 16);
    // The value arrives without its outer qualifiers, so it begins inside the first piece. From
    // there each qualifier toggles the state, and blanks within a piece are kept. Without a
    // one-character qualifier the state never changes and no blanks are removed.
    bool inside = true;
    for (char c : text) {
        if (oneCharQualifier && c == qualChars[0]) {
            packed += c;
            inside = !inside;
        } else if (inside || (c != ' ' && c != '\t') || separatorChars.find(c) != std::string::npos) {
            packed += c;
        }
    }

    const std::string token = qualChars + separatorChars + qualChars;
    // With neither qualifier nor separator there is nothing to cut at, and an empty token would
    // match at every position without advancing.
    if (token.empty()) return {packed};
    // The added token closes the last piece, so the loop needs no special case for it: aþ; þb is
    // packed to aþ;þb, extended to aþ;þbþ;þ and cut into a and b. An empty value yields one empty
    // piece.
    packed += token;
    std::vector<std::string> pieces;
    for (std::size_t pos = 0; pos <= packed.size();) {
        const auto found = packed.find(token, pos);
        if (found == std::string::npos) break;
        pieces.push_back(packed.substr(pos, found - pos));
        pos = found + token.size();
    }
    return pieces;
}

bool CLoadFileContentProcessor::ConvertDate(const std::string& text, OleDateTime& date, bool& hasTime) {
    // No text means no date rather than a bad one, so the caller gets true and must check the
    // date's validity.
    if (text.empty()) {
        date = OleDateTime(0.0, OleDateTime::invalid);
        hasTime = false;
        return true;
    }
    // Reading the text as a time of day succeeds exactly when reading it whole does, so the
    // text is read once.
    if (!date.ParseDateTime(text)) {
        hasTime = false;
        return false;
    }
    hasTime = true;
    // The text is searched because the number can't tell the cases apart: a date alone and the
    // same date with "0:00" both give a whole day. The first moves to noon, 37987.0 becoming
    // 37987.5, and the second stays at midnight.
    if (!std::regex_search(text, timePattern())) {
        // Half a day later; before 30 December 1899 the day counts down and the time up.
        const double value = date.GetValue();
        date = OleDateTime(value < 0 ? value - 0.5 : value + 0.5, OleDateTime::valid);
    }
    return true;
}
