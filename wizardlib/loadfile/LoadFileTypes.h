#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "wizardlib/api/WizardApi.h"

// The vocabulary shared by the load-file import: target property names, the default delimiter
// choices and the built-in load-file types. Delimiters are written in the marker notation of
// CLoadFileMarker ("{newline}", "[20]", ...).

// Target property names a load-file column can be mapped to. Every comparison is exact.
namespace loadfile {
WIZARD_API extern const std::string kBatesNumber;
WIZARD_API extern const std::string kBatesStart;
WIZARD_API extern const std::string kBatesEnd;
WIZARD_API extern const std::string kTitle;
WIZARD_API extern const std::string kType;
WIZARD_API extern const std::string kAuthor;
WIZARD_API extern const std::string kTo;
WIZARD_API extern const std::string kRecipient;
WIZARD_API extern const std::string kCC;
WIZARD_API extern const std::string kBCC;
WIZARD_API extern const std::string kDate;
WIZARD_API extern const std::string kFilePathAndName;
WIZARD_API extern const std::string kFilePath;
WIZARD_API extern const std::string kFileName;
WIZARD_API extern const std::string kNone;
WIZARD_API extern const std::string kNewDoc;
WIZARD_API extern const std::string kCustodian;
WIZARD_API extern const std::string kDataGroups;
WIZARD_API extern const std::string kDateAccessed;
WIZARD_API extern const std::string kDateCreated;
WIZARD_API extern const std::string kDateModified;
WIZARD_API extern const std::string kDatePrinted;
WIZARD_API extern const std::string kDateReceived;
WIZARD_API extern const std::string kDateSent;
WIZARD_API extern const std::string kDocLevelIssues;
WIZARD_API extern const std::string kDocLevelNotes;
// The name offered to the user, and the one stored in a column mapping.
WIZARD_API extern const std::string kDocLevelNotesAndAuthors;
WIZARD_API extern const std::string kDocLevelNotesAndAuthorsStored;
WIZARD_API extern const std::string kDovemarkDocumentGuid;

// The file-dialog filter for image files offered by the document file-selection pages.
WIZARD_API const std::string& ImageFileFilter();
}  // namespace loadfile

class WIZARD_API CLoadFileConstants {
public:
    CLoadFileConstants& operator=(const CLoadFileConstants&) = default;

    // Space-separated lists of delimiter notations, each entry followed by a blank.
    static const std::string k_szDefaultFieldDelims;
    static const std::string k_szDefaultTextQuals;
    static const std::string k_szDefaultRowDelims;
    // The comma-separated target names offered for a column, "[none]" first.
    static const std::string k_szFieldMappings;
};

// One load-file type preset.
class WIZARD_API CLSPDataStore {
public:
    CLSPDataStore();
    CLSPDataStore(std::string name, std::string fieldDelim, std::string textQual, std::string rowDelim,
                  std::string filter, std::int32_t firstRowIsFieldNames, std::string fieldMappings);
    CLSPDataStore(const CLSPDataStore&);
    CLSPDataStore& operator=(const CLSPDataStore&);
    ~CLSPDataStore();

    bool operator==(const CLSPDataStore&) const = default;

    std::string m_strName;
    std::string m_strFieldDelim;
    std::string m_strTextQual;
    std::string m_strRowDelim;
    // One pair of description and pattern joined by "|".
    std::string m_strFilter;
    // Non-zero when the first row holds field names.
    std::int32_t m_nFirstRowIsFieldNames;
    // Target names, one per column; "%" before a name marks the column whose non-empty value
    // starts a new document, "*" the column whose changing value does.
    std::string m_strFieldMappings;
};

// The presets and delimiter lists a load-file manager reads. A host may derive from it to
// supply other presets or custom delimiter lists.
class WIZARD_API CLoadFileDataStore {
public:
    CLoadFileDataStore();
    CLoadFileDataStore(const CLoadFileDataStore&);
    CLoadFileDataStore& operator=(const CLoadFileDataStore&);

    // Slots 0 to 10, in this order; the library calls only slots 0 to 7.
    virtual std::string GetDefaultFieldDelims();
    virtual std::string GetCustomFieldDelims();
    virtual std::string GetDefaultTextQuals();
    virtual std::string GetCustomTextQuals();
    virtual std::string GetDefaultRowDelims();
    virtual std::string GetCustomRowDelims();
    virtual std::string GetFieldMappings();
    // Empties the vector, then appends the presets in table order.
    virtual void GetLSPData(std::vector<CLSPDataStore>& out);
    // The base class keeps no custom lists: the argument is dropped and the (empty) custom
    // list is returned.
    virtual std::string AddCustomFieldDelim(const std::string& delim);
    virtual std::string AddCustomTextQual(const std::string& qual);
    virtual std::string AddCustomRowDelim(const std::string& delim);
    // Does nothing in the base class.
    virtual void SaveLSPData(const std::vector<CLSPDataStore>& data);
    // Declared after the operations so that they keep their slots.
    virtual ~CLoadFileDataStore();

    static const CLSPDataStore k_arrLSPDataStore[];
    static const int k_arrLSPDataStoreSize;
};
