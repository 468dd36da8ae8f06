#pragma once
#include <string>

#include "printstyles/RgsObject.h"

// An RTF text of a theme (cover page, e-mail text, errata sheet, witness certificate) together
// with the name of the file it came from (the part's file name).
class CRtfRgsObject : public CRgsObject {
public:
    using CRgsObject::CRgsObject;
    CRtfRgsObject(const CRtfRgsObject& source) = default;
    // The key strings as for every part, then the file name and the RTF text.
    CRtfRgsObject& operator=(const CRtfRgsObject& source);

    std::string m_strRtf;
};
