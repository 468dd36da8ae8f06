#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Office documents for tests, written with the zip engine.

// A package from (entry name, content) pairs; the first entry stored uncompressed when asked.
std::string makePackage(const std::filesystem::path& path,
                        const std::vector<std::pair<std::string, std::string>>& entries, bool storeFirst = false);
// Three paragraphs, the second and third each after a page break (or the document.xml given).
std::string makeDocx(const std::filesystem::path& path, const std::string& documentXml = {});
// One sheet whose cell A1 holds "cell text".
std::string makeXlsx(const std::filesystem::path& path);
