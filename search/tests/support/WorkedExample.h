#pragma once
#include <string>
#include <vector>

namespace searchtest {

// One file of an index folder: its name below the index root ('/'-separated) and its bytes.
struct IndexFile {
    std::string path;
    std::string bytes;
};

// The word index of an image document (kind 2) built as document id 1, local id 1, with 16 words
// per raw file and no noise words, whose OCR page 1 holds Hello at (10, 20, 50, 30) and World at
// (60, 20, 100, 30): "WordsPerFile.xml", every file of the build folder "0/" and of the wheel
// folder "wheel.0/", written here row by row from the layout of the index files. A build of that
// document must write the same bytes.
std::vector<IndexFile> WorkedExampleFiles();

// Writes the files below the root folder (created with the two subfolders when missing).
bool WriteIndexFiles(const std::string& root, const std::vector<IndexFile>& files);

}  // namespace searchtest
