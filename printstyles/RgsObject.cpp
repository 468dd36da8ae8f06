/*
 * Builds the section key of a theme part at construction and keeps it, so a key set directly or
 * assigned later stands in its place. An empty key is rebuilt from the three parts at the next
 * query.
 */
#include "printstyles/RgsObject.h"

namespace {
std::string textOrEmpty(const char* text) {
    return text ? std::string(text) : std::string();
}
}  // namespace

CRgsObject::CRgsObject(const char* root, const char* name, const char* subKey)
    : m_strRoot(textOrEmpty(root)), m_strName(textOrEmpty(name)), m_strSubKey(textOrEmpty(subKey)) {
    m_strFullKey = BuildFullKey();
}

CRgsObject::CRgsObject(const CRgsObject& source)
    : CKvoSettings(),
      m_strRoot(source.m_strRoot),
      m_strName(source.m_strName),
      m_strSubKey(source.m_strSubKey),
      m_strFullKey(source.m_strFullKey) {}

CRgsObject& CRgsObject::operator=(const CRgsObject& source) {
    if (this != &source) {
        m_strRoot = source.m_strRoot;
        m_strSubKey = source.m_strSubKey;
        // The target now addresses the source's section, though its name remains its own.
        m_strFullKey = source.m_strFullKey;
    }
    return *this;
}

CRgsObject::~CRgsObject() = default;

const char* CRgsObject::GetSectionKey() {
    if (m_strFullKey.empty()) m_strFullKey = BuildFullKey();
    return m_strFullKey.c_str();
}

std::string CRgsObject::BuildFullKey() const {
    if (m_strRoot.empty()) return m_strSubKey;
    // Root A, name B and sub-key C give A\B\C; without a sub-key, A\B.
    std::string key = m_strRoot + "\\" + m_strName;
    if (!m_strSubKey.empty()) key += "\\" + m_strSubKey;
    return key;
}
