/*
 * Keeps an ordered list of texts as numbered values in one settings section. Each change reads the
 * stored list into a vector, reorders it there and writes it back through SaveEntries, so the
 * store is the only copy and no list is cached. The maximum is read once, at construction, and
 * bounds both loading and saving.
 */
#include "foundation/settings/StringRegList.h"

#include <algorithm>

namespace {

constexpr int kMaxEntryText = 256;  // up to 255 characters and the terminating zero

void trim(std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos) {
        text.clear();
        return;
    }
    text = text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

}  // namespace

CStringRegList::CStringRegList(const std::string& keyPath, int maximum)
    : m_Section(keyPath + "\\ListEntries"), m_nMaxEntries(maximum) {
    // The base class finds the section through GetSectionKey, so m_Section must be set before this
    // read, as the initialiser list does. The odd spelling is part of the stored name; correcting
    // it would ignore values already saved.
    long stored = 0;
    ReadLong("SRL_MaxNumEntriess", stored, maximum);
    m_nMaxEntries = static_cast<int>(stored);
}

int CStringRegList::LoadEntries(std::vector<std::string>& out) {
    for (int i = 1; i <= m_nMaxEntries; ++i) {
        std::string entry;
        ReadString(std::to_string(i).c_str(), entry, "", kMaxEntryText);
        // Gaps are skipped, so the next save closes them up.
        if (!entry.empty()) out.push_back(entry);
    }
    return static_cast<int>(out.size());
}

void CStringRegList::AddEntry(std::string& text) {
    trim(text);
    if (text.empty()) return;
    std::vector<std::string> entries;
    LoadEntries(entries);
    // With a, b, c stored and a maximum of 3, adding b gives b, a, c, and adding d instead gives
    // d, a, b, with c dropped by SaveEntries. Equality is exact, so texts differing in case are
    // separate entries.
    entries.erase(std::remove(entries.begin(), entries.end(), text), entries.end());
    entries.insert(entries.begin(), text);
    SaveEntries(entries);
}

void CStringRegList::SetEntries(const std::vector<std::string>& entries, bool replace) {
    if (replace) {
        DeleteSection();
        SaveEntries(entries);
        return;
    }
    std::vector<std::string> stored;
    LoadEntries(stored);
    // New x, b over stored a, b becomes x, b, a: the caller's order comes first and the remaining
    // stored entries keep theirs.
    std::vector<std::string> merged = entries;
    for (const auto& entry : stored)
        if (std::find(entries.begin(), entries.end(), entry) == entries.end()) merged.push_back(entry);
    SaveEntries(merged);
}

void CStringRegList::SaveEntries(const std::vector<std::string>& entries) {
    for (int i = 1; i <= m_nMaxEntries; ++i) {
        const std::string name = std::to_string(i);
        const auto index = static_cast<std::size_t>(i - 1);
        // A null text deletes the value, which stops old entries from reappearing behind a shorter
        // list.
        WriteString(name.c_str(), index < entries.size() ? entries[index].c_str() : nullptr);
    }
}
