/*
 * Fills a word map from a CR-ended text, another map or a file. Get reads the file on first use,
 * while LoadFromText and Assign mark the set loaded and so keep Get from reading it. LoadFile adds
 * to the map it is given and leaves the loaded flag to its caller.
 */
#include "search/words/NoiseWordSet.h"

#include <cerrno>
#include <cstddef>

#include "devkit/VXLogger.h"
#include "foundation/files/StdFolders.h"
#include "platform/fs/File.h"

extern const unsigned char kBuiltinNoiseWords[];

namespace {

constexpr const char* kDefaultFileName = "noise-words.txt";

// Opens the file for reading, creating it empty when it is missing (an existing file is never
// truncated).
int openOrCreate(plat::fs::File& file, const std::string& name) {
    using namespace plat::fs;
    int rc = file.open(name, Access::Read, Share::ReadWrite, Disposition::OpenExisting);
    if (rc != ENOENT) return rc;
    rc = file.open(name, Access::ReadWrite, Share::ReadWrite, Disposition::CreateNew);
    // Another process may create the file between the two opens; CreateNew then fails with EEXIST
    // and that file is opened for reading instead.
    if (rc == EEXIST) rc = file.open(name, Access::Read, Share::ReadWrite, Disposition::OpenExisting);
    return rc;
}

}  // namespace

const char* GetBuiltinNoiseWords() {
    return reinterpret_cast<const char*>(kBuiltinNoiseWords);
}

CNoiseWordSet::CNoiseWordSet() = default;
CNoiseWordSet::~CNoiseWordSet() = default;

bool CNoiseWordSet::LoadFromText(const char* text) {
    m_words.clear();
    std::string word;
    for (const char* p = text; p && *p; ++p) {
        if (*p != '\r') {
            word += *p;
            continue;
        }
        if (p[1] == '\n') ++p;
        if (word.empty()) break;
        m_words.emplace(word, 0);
        word.clear();
    }
    m_bLoaded = true;
    return true;
}

void CNoiseWordSet::Assign(const WordMap& words) {
    m_words = words;
    m_bLoaded = true;
}

const CNoiseWordSet::WordMap* CNoiseWordSet::Get() {
    if (!m_bLoaded) m_bLoaded = LoadFile(m_words);
    return m_bLoaded ? &m_words : nullptr;
}

bool CNoiseWordSet::LoadFile(WordMap& target) {
    if (m_strFileName.empty()) {
        const std::string& folder = GetCommonDocumentsFolder();
        if (!folder.empty()) m_strFileName = folder + kDefaultFileName;
    }
    plat::fs::File file;
    const int rc = m_strFileName.empty() ? ENOENT : openOrCreate(file, m_strFileName);
    if (rc != 0) {
        VXLogPPWarnF("Noise words: cannot open or create \"%s\" (error %d); the set stays empty.",
                     m_strFileName.c_str(), rc);
        // Success is reported even here, so Get marks the set loaded and hands out an empty map
        // without trying the file again.
        return true;
    }
    std::string word;
    char buffer[4096];
    std::size_t done = 0;
    while (file.read(buffer, sizeof buffer, done) == 0 && done > 0) {
        for (std::size_t i = 0; i < done; ++i) {
            const char c = buffer[i];
            // CR LF ends a word at CR and finds an empty one at LF, which is skipped, so blank
            // lines do not end the list as in LoadFromText. A word cut by the buffer's end
            // continues in the next read.
            if (c == '\n' || c == '\r') {
                if (!word.empty()) target.emplace(word, 0);
                word.clear();
            } else {
                word += c;
            }
        }
    }
    return true;
}
