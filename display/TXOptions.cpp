/*
 * Loads and saves two option sets, one for transcripts and one for the word index, by copying
 * members to and from named settings. Loading uses the current members as defaults, so entries
 * that are absent change nothing. Saving attempts each write and reports whether all of them
 * succeeded.
 */
#include "display/TXOptions.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void readNumber(CKvoSettings& settings, const char* name, int& value) {
    std::uint32_t out = 0;
    settings.ReadDWord(name, out, static_cast<std::uint32_t>(value));
    value = static_cast<int>(out);
}

}  // namespace

// The two speaker members and the two print members are neither read here nor written by Save, so
// they last only as long as the object.
bool CTXOptions::Load(const char*) {
    CKvoSettings::Load(nullptr);
    readNumber(*this, "DrawRules", m_nDrawRules);
    readNumber(*this, "Bolding", m_nBolding);
    readNumber(*this, "CopyNums", m_nCopyNums);
    readNumber(*this, "CopyCite", m_nCopyCite);
    readNumber(*this, "ShowTimestamps", m_nShowTimestamps);
    ReadBool("UseThemeIfPresent", m_bUseThemeIfPresent, m_bUseThemeIfPresent);
    return true;
}

bool CTXOptions::Save(const char*) {
    CKvoSettings::Save(nullptr);
    bool ok = WriteInt("UseThemeIfPresent", m_bUseThemeIfPresent ? 1 : 0);
    ok = WriteInt("DrawRules", m_nDrawRules) && ok;
    ok = WriteInt("Bolding", m_nBolding) && ok;
    ok = WriteInt("CopyNums", m_nCopyNums) && ok;
    ok = WriteInt("CopyCite", m_nCopyCite) && ok;
    ok = WriteInt("ShowTimestamps", m_nShowTimestamps) && ok;
    return ok;
}

CWIOptions::CWIOptions() {
    // The buffer has no initializer, and Load reads it as a string before filling it, so it must
    // be terminated from the start.
    m_szCommonPath[0] = '\0';
}

bool CWIOptions::Load(const char*) {
    CKvoSettings::Load(nullptr);
    readNumber(*this, "AutoExclude", m_nAutoExclude);
    readNumber(*this, "DisplayExcludeMsg", m_nDisplayExcludeMsg);
    readNumber(*this, "DisplayLeft", m_nDisplayLeft);
    readNumber(*this, "ExcludeCommon", m_nExcludeCommon);
    // Copied first because ReadStringBuf fills the very buffer that holds the default.
    const std::string current = m_szCommonPath;
    ReadStringBuf("CommonPath", m_szCommonPath, current.c_str(), kPathSize);
    return true;
}

bool CWIOptions::Save(const char*) {
    CKvoSettings::Save(nullptr);
    bool ok = WriteInt("AutoExclude", m_nAutoExclude);
    ok = WriteInt("DisplayExcludeMsg", m_nDisplayExcludeMsg) && ok;
    ok = WriteInt("DisplayLeft", m_nDisplayLeft) && ok;
    ok = WriteInt("ExcludeCommon", m_nExcludeCommon) && ok;
    ok = WriteString("CommonPath", m_szCommonPath) && ok;
    return ok;
}
