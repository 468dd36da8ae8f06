#pragma once
#include <string>
#include <string_view>

// Whole-file reads and writes (bytes unchanged) and the small texts of paths. Paths may use
// '/' or '\'.

bool ReadWholeFile(const std::string& path, std::string& text);
// Creates or replaces the file.
bool WriteWholeFile(const std::string& path, const std::string& text);

// The text after the last '/' or '\'.
std::string FileNameOfPath(const std::string& path);
// The text up to and including the last '/' or '\'; empty when there is none.
std::string FolderOfPath(const std::string& path);
// The folder and the name joined with one separator ('/' unless the folder ends with one).
std::string JoinPath(const std::string& folder, const std::string& name);
// The folder with a '/' appended unless it ends with '/' or '\'; an empty text stays empty.
std::string WithTrailingSeparator(std::string folder);
// '\' made '/'.
std::string ForwardSlashes(std::string path);
