#pragma once
#include <set>
#include <string>

#include "bundle/model/NumericSortKey.h"
#include "bundle/model/OleDateTime.h"
#include "foundation/xml/XMLDoc.h"

// One transcript of the open bundle, a copyable value; its XML form is a BundleTranscript element.
class CPubBundleTranscript {
public:
    // PID -1, the current date and time, everything else empty.
    CPubBundleTranscript();
    // Reads a BundleTranscript element; missing parts stay empty.
    explicit CPubBundleTranscript(const XmlNodePtr& element);

    // A new BundleTranscript element (a deep clone the caller inserts); null when the template
    // lacks the element.
    XmlNodePtr CreateNode() const;

    // Sets the title and rebuilds its sort key.
    void SetTitle(const std::string& title);

    std::string m_strKind;  // "fact witness", "court transcript", "expert witness", "other" or empty
    int m_nPID = -1;
    std::string m_strGUID;  // the key in the bundle
    std::string m_strTitle;
    CNumericSortKey m_titleSortKey;
    std::string m_strLocatorId;
    OleDateTime m_date;
    bool m_bIsDraft = false;
    bool m_bIsSigned = false;
    bool m_bIsMediaPresent = false;
    std::string m_strLocatorPath;
    std::string m_strLocatorType;
    std::set<std::string> m_guidHistory;  // earlier GUIDs of the transcript
};
