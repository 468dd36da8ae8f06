#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "wizardlib/api/WizardApi.h"
#include "wizardlib/records/DataImportData.h"

class CLoadFileMgr;
class ICustPropDefCollection;

// The load-file import state of an import wizard sheet, and what it reads from a load file that
// another program exported with an XML description ("LoadFileConfig"): how the file is
// delimited, what each column holds and, for exports of the document-review product, the
// annotations and redactions of each document. The sheet owns the manager and switches to its
// load-file pages before it calls IsValidAutoLoadFile.
class WIZARD_API CLoadFileImportState {
public:
    // The manager must outlive the state; the definitions (may be null) are the host's.
    explicit CLoadFileImportState(CLoadFileMgr& mgr, ICustPropDefCollection* custPropDefs = nullptr);

    // Checks the load file, configures the manager's current settings from the description and
    // maps its columns. 1 when both were accepted, 0 otherwise (with a debug line; settings
    // made before the failing step stay).
    int IsValidAutoLoadFile(const char* loadFilePath, const char* descriptionPath);
    // Reads the document-review part of the description: the library GUID and the document
    // entries. 1 when the description could be read, 0 (nothing changed) otherwise.
    int IsValidVdvmData(const char* descriptionPath);
    // The custom-property type code of a source data type name (any letter case): 1 date,
    // 2 date and time, 5 currency, 6 decimal, 7 number, 8 text (also every unknown name).
    static std::uint32_t ConvertDVMtoZRTDatatype(std::string name);

    CLoadFileMgr& m_mgr;
    ICustPropDefCollection* m_pCustPropDefs;
    // The load file's source field names in column order.
    std::vector<std::string> m_fieldNames;
    // Set when the description names a document-review library.
    bool m_bDvmData = false;
    std::string m_strLibraryGUID;
    std::list<CDataImportData::ItemDocData> m_docData;
};
