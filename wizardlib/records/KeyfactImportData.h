#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bundle/model/OleDateTime.h"
#include "wizardlib/api/WizardApi.h"

// The key-fact properties a column of a key-facts file can be mapped to.
enum KEYFACTIMPORTPROPERTIES : int {
    KF_TITLE = 1,
    KF_DESCRIPTION = 2,
    KF_CHARACTERS = 3,
    KF_STARTDATE = 4,
    KF_ENDDATE = 5,
    KF_ISSUES = 6,
    KF_FULLTEXTSOURCES = 7,
    KF_UNUSED = 8,
    KF_UNDISPUTED = 9,
};

using KeyfactPropertyRow = std::shared_ptr<std::pair<KEYFACTIMPORTPROPERTIES, std::string>>;

// One key fact read from one row of a key-facts file.
class WIZARD_API CKeyfactImportData {
public:
    using Entries = std::vector<std::pair<std::string, bool>>;

    CKeyfactImportData();
    CKeyfactImportData(const CKeyfactImportData& other);
    CKeyfactImportData& operator=(const CKeyfactImportData& other);
    virtual ~CKeyfactImportData();

    // Stores one value of the file; false (with `error` filled) when it was cut to the property's
    // limit, when a date does not parse or when the code names no property.
    bool SetProperty(KEYFACTIMPORTPROPERTIES code, const std::string& value, std::string& error);

    // Appends the property table's rows (code and display name) in table order.
    static void FillPropertyTable(std::vector<KeyfactPropertyRow>& table);

    std::string m_title;
    std::string m_description;
    Entries m_fullTextSources;
    OleDateTime m_startDate{0.0, OleDateTime::null};
    OleDateTime m_endDate{0.0, OleDateTime::null};
    bool m_undisputed = false;
    Entries m_issues;
    Entries m_characters;
    bool m_titleSet = false;
};
