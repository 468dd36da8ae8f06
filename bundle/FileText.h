#pragma once
#include <span>
#include <string>

// Whole-file reads and writes of the XML documents' helpers (bytes unchanged).
bool ReadWholeFile(const std::string& path, std::string& text);
// Creates or replaces the file.
bool WriteWholeFile(const std::string& path, const std::string& text);
// The text after the last '/' or '\'.
std::string FileNameOfPath(const std::string& path);
// The text up to and including the last '/' or '\'; empty when there is none.
std::string FolderOfPath(const std::string& path);

#include <functional>

// Copies `source` to `target` line by line; the first line that contains "DOCTYPE" is replaced by
// what `replace` returns for it (its line ending goes with it). False when a file cannot be
// read or written.
bool RewriteDoctypeLine(const std::string& source, const std::string& target,
                        const std::function<std::string(const std::string& line)>& replace);

// Whether a parse-error reason says that the document's external DTD could not be fetched.
bool IsMissingDtdReason(const std::string& reason);

// A DOCTYPE name and the document kind it stands for.
struct DoctypeKind {
    const char* name;
    int kind;
};
// Whether a loaded document may be used: false for the DOCTYPE name "Deprecated". Otherwise the
// kind of the name in `kinds` (compared without regard to case) goes into `kind`; a name outside
// the table leaves it unchanged.
bool AcceptLoadedDoctype(const std::string& doctype, std::span<const DoctypeKind> kinds, int& kind);

// The folder and the name joined with one '/'.
std::string JoinPath(const std::string& folder, const std::string& name);
