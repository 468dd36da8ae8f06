/*
 * Assigns the RTF text together with its file name, which the base assignment leaves out.
 */
#include "printstyles/RtfRgsObject.h"

CRtfRgsObject& CRtfRgsObject::operator=(const CRtfRgsObject& source) {
    if (this != &source) {
        CRgsObject::operator=(source);
        m_strFileName = source.m_strFileName;
        m_strRtf = source.m_strRtf;
    }
    return *this;
}
