#pragma once
#include <string>
#include <vector>

// Image file types known by extension. Type numbers: 0 JPEG, 1 TIFF, 2 PDF, 3 bitmap,
// 4 GIF, 5 JBIG2, 6 PNG; 8 is none of them.
enum { IMAGE_TYPE_NONE = 8 };

// Index of the table record for the file's extension, or -1.
int FindImageTypeIndex(const char* fileName);
int GetImageFileType(const char* fileName);
bool IsImageFile(const char* fileName);
bool IsJbig2File(const char* fileName);
bool IsJpegFile(const char* fileName);
bool IsPdfFile(const char* fileName);
// "|"-separated extensions of a type number; empty for an unknown number.
std::string GetImageFileExtensions(int type);
// The file-dialog filter of the file's type; empty when it has none.
std::string GetImageFileFilter(const char* fileName);
// Appends each extension of the file's type, with prefix before it unless it is 0.
void ListImageFileExtensions(const char* fileName, std::vector<std::string>& out, char prefix);
