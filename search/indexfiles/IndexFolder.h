#pragma once
#include <cstdint>
#include <string>

#include "search/DocumentsTbl.h"

// The word-index folder of one content item: below its root R, "WordsPerFile.xml", the build
// folder (R + build id) with the index files, and the wheel folder (R + "wheel." + wheel id)
// with each document's word wheel.
namespace WordIndexFolder {

inline constexpr const char* kWordsPerFileName = "WordsPerFile.xml";
inline constexpr const char* kLoginLockName = "login.mtx";
inline constexpr const char* kBuildLockName = "build.mtx";
inline constexpr const char* kTextName = "text.idx";
inline constexpr const char* kParaName = "para.idx";
inline constexpr const char* kPageName = "page.idx";
inline constexpr const char* kVTPageName = "vtpage.idx";
inline constexpr const char* kLookWordName = "lookword.idx";
inline constexpr const char* kLookTextName = "looktext.idx";
inline constexpr const char* kLookParaName = "lookpara.idx";
inline constexpr const char* kLookPageName = "lookpage.idx";
inline constexpr const char* kVTLookPageName = "vtlkpage.idx";
inline constexpr const char* kLookDocName = "lookdoc.idx";
inline constexpr const char* kLookVTImageName = "lookvtim.idx";
inline constexpr const char* kTextRawName = "text.raw";
inline constexpr const char* kLookTextRawName = "looktext.raw";

// The zero-length files of a new build folder, in the order they are created.
inline constexpr const char* kNewBuildFolderFiles[] = {
    kLoginLockName,  kBuildLockName, kTextName,       kParaName,     kPageName,
    kVTPageName,     kLookWordName,  kLookTextName,   kLookParaName, kLookPageName,
    kVTLookPageName, kLookDocName,   kLookVTImageName};

// Word ids per ".wix" file.
inline constexpr std::uint32_t kWordsPerWixFile = 256;
// Words per ".wir" file when "WordsPerFile.xml" says nothing else.
inline constexpr std::uint32_t kDefaultWordsPerRawFile = 16;

// Folder names end with the host separator; the root may end with one or not.
std::string BuildFolder(const std::string& root, std::uint32_t buildId);
std::string WheelFolder(const std::string& root, std::uint32_t wheelId);

// The number of the ".wix" file holding a word's references.
std::uint32_t WixFileNumber(std::uint32_t wordId);
// The number of the ".wir" file collecting a word's references; a raw count of 0 counts as 1.
std::uint32_t WirFileNumber(std::uint32_t wordId, std::uint32_t wordsPerRawFile);

std::string WixFileName(std::uint32_t fileNumber);  // "%lu.wix"
std::string WirFileName(std::uint32_t fileNumber);  // "%lu.wir"
std::string WrdFileName(std::uint32_t docId);       // "%lu.wrd": a document's word list
std::string IdzFileName(std::uint32_t docId);       // "%lu.idz": a document's word-wheel rows
std::string IdxFileName(std::uint32_t docId);       // "%lu.idx": the older word-wheel rows

// The reserved high half that marks the second point of a document-view reference: 0xFFFF0000,
// 0xFFFE0000 and 0xFFFD0000 for kinds 3, 4 and 5; 0 for every other kind.
std::uint32_t ReservedCode(NDocumentsTbl::EDocType kind);
// Whether a second point carries one of the reserved codes.
bool HasReservedCode(std::uint32_t secondPoint);

}  // namespace WordIndexFolder
