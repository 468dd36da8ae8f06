/*
 * Supplies the built-in data of the load-file import: target names, default delimiter lists, type
 * presets and an image filter for file dialogs. CLoadFileDataStore hands the lists and presets out
 * as copies, and CLoadFileMgr::Init turns them into marker maps, target names and the types table.
 * The store here keeps nothing of its own: its custom lists are empty, and its add and save
 * methods change nothing.
 */
#include "wizardlib/loadfile/LoadFileTypes.h"

#include "foundation/text/ImageTypes.h"

namespace loadfile {
// These strings are constructed at start-up in no fixed order relative to other source files, so a
// static initialiser elsewhere must not read them. A name added here is not offered as a target
// until k_szFieldMappings lists it too.
const std::string kBatesNumber = "Bates Number";
const std::string kBatesStart = "Bates Start";
const std::string kBatesEnd = "Bates End";
const std::string kTitle = "Title";
const std::string kType = "Type";
const std::string kAuthor = "Author";
const std::string kTo = "To";
const std::string kRecipient = "Recipient";
const std::string kCC = "CC";
const std::string kBCC = "BCC";
const std::string kDate = "Date";
const std::string kFilePathAndName = "File Path and Name";
const std::string kFilePath = "File Path";
const std::string kFileName = "File Name";
// Equals the default target of CLoadFileColumn, so a column that was never mapped compares equal
// to it.
const std::string kNone = "[none]";
const std::string kNewDoc = "[NewDoc]";
const std::string kCustodian = "Custodian";
const std::string kDataGroups = "Data Groups";
const std::string kDateAccessed = "Date Accessed";
const std::string kDateCreated = "Date Created";
const std::string kDateModified = "Date Modified";
const std::string kDatePrinted = "Date Printed";
const std::string kDateReceived = "Date Received";
const std::string kDateSent = "Date Sent";
const std::string kDocLevelIssues = "Doc-Level Issues";
const std::string kDocLevelNotes = "Doc-Level Notes";
const std::string kDocLevelNotesAndAuthors = "Doc-Level Notes & Authors";
// Differs from the name above by the doubled ampersand, so the two do not compare equal;
// k_szFieldMappings uses the single one.
const std::string kDocLevelNotesAndAuthorsStored = "Doc-Level Notes && Authors";
const std::string kDovemarkDocumentGuid = "Dovemark Document GUID";

// Built on the first call and kept for the life of the program, so the reference stays valid. The
// text starts with "|" and can directly follow another filter entry.
const std::string& ImageFileFilter() {
    static const std::string filter = [] {
        std::string text =
            "|All Image Files(*.tif;*.tiff;*.jfx;*.bmp;*.jpg;*.jpe;*.jpeg;*.gif)"
            "|*.tif;*.tiff;*.jfx;*.bmp;*.jpg;*.jpe;*.jpeg;*.gif";
        // One file of each offered type, in the order the dialog lists them (no JBIG2).
        for (const char* sample : {"x.pdf", "x.tif", "x.bmp", "x.jpg", "x.gif", "x.png"})
            text += "|" + GetImageFileFilter(sample);
        return text;
    }();
    return filter;
}
}  // namespace loadfile

// Blanks separate the choices, so a blank or a tab as delimiter has to be written by name.
// fillMarkers makes five choices of this list.
const std::string CLoadFileConstants::k_szDefaultFieldDelims = ", ; | {space} {tab} ";
const std::string CLoadFileConstants::k_szDefaultTextQuals = "\" ' {none} ";
const std::string CLoadFileConstants::k_szDefaultRowDelims = "{newline} ";
// Split at commas, so no name may contain one; the order here is the order of the manager's target
// names.
const std::string CLoadFileConstants::k_szFieldMappings =
    "[none],Author,Bates End,Bates Number,Bates Start,BCC,Dovemark Document GUID,CC,Custodian,Data Groups,"
    "Date,Date Accessed,Date Created,Date Modified,Date Printed,Date Received,Date Sent,Doc-Level Issues,"
    "Doc-Level Notes,Doc-Level Notes & Authors,File Name,File Path,File Path and Name,Title,To,Type";

// The same markers as a new CLoadFileLSPData has; the name and the field mappings stay empty.
CLSPDataStore::CLSPDataStore()
    : m_strFieldDelim(","),
      m_strTextQual("{none}"),
      m_strRowDelim("{newline}"),
      m_strFilter("All Files (*.*)|*.*"),
      m_nFirstRowIsFieldNames(0) {}

CLSPDataStore::CLSPDataStore(std::string name, std::string fieldDelim, std::string textQual,
                             std::string rowDelim, std::string filter, std::int32_t firstRowIsFieldNames,
                             std::string fieldMappings)
    : m_strName(std::move(name)),
      m_strFieldDelim(std::move(fieldDelim)),
      m_strTextQual(std::move(textQual)),
      m_strRowDelim(std::move(rowDelim)),
      m_strFilter(std::move(filter)),
      m_nFirstRowIsFieldNames(firstRowIsFieldNames),
      m_strFieldMappings(std::move(fieldMappings)) {}

CLSPDataStore::CLSPDataStore(const CLSPDataStore&) = default;
CLSPDataStore& CLSPDataStore::operator=(const CLSPDataStore&) = default;
CLSPDataStore::~CLSPDataStore() = default;

// Each row gives name, field delimiter, text qualifier, row delimiter, filter, first-row flag and
// column mappings. "[20]" and "[254]" are character codes. In the Opticon mappings the third
// column holds the path, and "%" makes a non-empty fourth column start a new document. The name
// "Custom" has a meaning beyond this table: CLoadFileParser compares the type name with it to keep
// qualifiers in the fields.
const CLSPDataStore CLoadFileDataStore::k_arrLSPDataStore[] = {
    {"CaseCentral", "^", "{none}", "{newline}", "CaseCentral ASCII Load File(*.txt)|*.txt", 0, ""},
    {"Concordance", "[20]", "[254]", "{newline}", "Concordance ASCII Load File(*.dat)|*.dat", 0, ""},
    {"Custom", "{space}", "\"", "{newline}", "All Files (*.*)|*.*", 0, ""},
    {"Lextranet", "|", "^", "{newline}", "Lextranet ASCII Load File(*.txt)|*.txt", 0, ""},
    {"Summation ASCII", ",", "\"", "{newline}", "Summation ASCII Load File(*.txt)|*.txt", 0, ""},
    {"Comma Separated Values", ",", "\"", "{newline}", "Comma Separated Values Load File(*.csv)|*.csv", 0,
     ""},
    {"IPRO", ",", "{none}", "{newline}", "IPRO ASCII Load File(*.lfp)|*.lfp", 0,
     "[none],[none],%[none],[none],File Path and Name"},
    {"Opticon", ",", "{none}", "{newline}", "Opticon ASCII Load File(*.opt)|*.opt", 0,
     "[none],[none],File Path and Name,%[none]"},
};
const int CLoadFileDataStore::k_arrLSPDataStoreSize =
    static_cast<int>(sizeof(k_arrLSPDataStore) / sizeof(k_arrLSPDataStore[0]));

CLoadFileDataStore::CLoadFileDataStore() = default;
CLoadFileDataStore::CLoadFileDataStore(const CLoadFileDataStore&) = default;
CLoadFileDataStore& CLoadFileDataStore::operator=(const CLoadFileDataStore&) = default;
CLoadFileDataStore::~CLoadFileDataStore() = default;

std::string CLoadFileDataStore::GetDefaultFieldDelims() {
    return CLoadFileConstants::k_szDefaultFieldDelims;
}
// Empty, so fillMarkers builds the choices from the defaults alone; the same holds for the
// qualifier and row lists.
std::string CLoadFileDataStore::GetCustomFieldDelims() {
    return {};
}
std::string CLoadFileDataStore::GetDefaultTextQuals() {
    return CLoadFileConstants::k_szDefaultTextQuals;
}
std::string CLoadFileDataStore::GetCustomTextQuals() {
    return {};
}
std::string CLoadFileDataStore::GetDefaultRowDelims() {
    return CLoadFileConstants::k_szDefaultRowDelims;
}
std::string CLoadFileDataStore::GetCustomRowDelims() {
    return {};
}
std::string CLoadFileDataStore::GetFieldMappings() {
    return CLoadFileConstants::k_szFieldMappings;
}

// Replaces whatever the vector held with copies, so a caller may change them without touching the
// presets.
void CLoadFileDataStore::GetLSPData(std::vector<CLSPDataStore>& out) {
    out.clear();
    out.assign(k_arrLSPDataStore, k_arrLSPDataStore + k_arrLSPDataStoreSize);
}

// The argument is ignored and the unchanged custom list, here empty, is returned; the next two
// methods do the same.
std::string CLoadFileDataStore::AddCustomFieldDelim(const std::string&) {
    return GetCustomFieldDelims();
}
std::string CLoadFileDataStore::AddCustomTextQual(const std::string&) {
    return GetCustomTextQuals();
}
std::string CLoadFileDataStore::AddCustomRowDelim(const std::string&) {
    return GetCustomRowDelims();
}
// Keeps nothing; a type is stored through CLoadFileMgr::SaveType instead.
void CLoadFileDataStore::SaveLSPData(const std::vector<CLSPDataStore>&) {}
