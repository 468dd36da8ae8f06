#pragma once
// Small text and file-name helpers the case exporters share.

#include <cctype>
#include <cstring>
#include <string>

#include "exchange/PubCaseExportBase.h"
#include "platform/text/CharClass.h"

namespace exporttext {

inline std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name after the last '/' or '\'.
inline std::string FileNamePart(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder before the last '/' or '\', empty when there is none.
inline std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A name without its extension; a leading dot is part of the name.
inline std::string StemOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

inline bool EndsWithNoCase(const std::string& text, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && plat::text::equalNoCase(text.substr(text.size() - n), suffix);
}

// One path component safe to write into an export folder.
inline std::string Safe(const std::string& name) {
    std::string safe;
    CPubCaseExportBase::MakeSafeFileName(safe, name, '_');
    return safe;
}

// ".ext" of a file name (after its folder), empty when it has none; a leading dot starts no
// extension.
inline std::string ExtensionOf(const std::string& path) {
    const std::string name = FileNamePart(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 || dot + 1 == name.size() ? std::string() : name.substr(dot);
}

// The extension of the document a native exhibit stores: its first file as the aux data lists
// it (the package member, else the file it was made from), made safe; empty when it has none.
inline std::string NativeExtension(const CCaseExhibit& exhibit) {
    if (exhibit.auxData.m_Pages.empty() || !exhibit.auxData.m_Pages.front()) return {};
    const CPexAuxDataPage& first = *exhibit.auxData.m_Pages.front();
    std::string extension = ExtensionOf(first.m_File.m_strName);
    if (extension.empty()) extension = ExtensionOf(first.m_strOriginal);
    return extension.empty() ? extension : Safe(extension);
}

// A native exhibit's file name: the name with its document's extension, unless the name already
// ends in it (letter case aside), so that a receiving program can tell the file's kind.
inline std::string WithNativeExtension(const std::string& name, const CCaseExhibit& exhibit) {
    const std::string extension = NativeExtension(exhibit);
    if (extension.empty() || EndsWithNoCase(name, extension.c_str())) return name;
    return name + extension;
}

inline std::string TrimRight(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// Runs of white space become one blank; leading and trailing white space go.
inline std::string CollapseWhiteSpace(const std::string& text) {
    std::string out;
    bool inSpace = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            inSpace = true;
            continue;
        }
        if (inSpace && !out.empty()) out.push_back(' ');
        inSpace = false;
        out.push_back(c);
    }
    return out;
}

}  // namespace exporttext
