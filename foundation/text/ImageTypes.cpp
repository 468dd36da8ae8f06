/*
 * Maps a file name to an image type by its extension alone; the file is never opened. The
 * name-based queries go through FindImageTypeIndex, which searches one table, and then read the
 * field they need from the record found.
 */
#include "foundation/text/ImageTypes.h"

#include <cstring>

#include "platform/text/CharClass.h"

namespace {

// The type number is not the record's position: PDF is record 0 but type 2, and JPEG is record 3
// but type 0. Keep index and type apart.
struct ImageType {
    int type;
    const char* filter;
    const char* extensions;
};

constexpr ImageType kImageTypes[] = {
    {2, "PDF File(*.pdf)|*.pdf", "pdf"},
    {1, "TIFF Document(*.tif;*.tiff;*.jfx)|*.tif;*.tiff;*.jfx", "tif|tiff|jfx"},
    {3, "Bitmap Image(*.bmp;*.dib)|*.bmp;*.dib", "bmp|dib"},
    {0, "JPG File(*.jpg;*.jpe;*.jpeg)|*.jpg;*.jpe;*.jpeg", "jpg|jpe|jpeg"},
    {4, "GIF File(*.gif)|*.gif", "gif"},
    {5, "JBIG2 File(*.jb2;*.jbig2;*.jbg2)|*.jb2;*.jbig2;*.jbg2", "jb2|jbig2|jbg2"},
    {6, "PNG File(*.png)|*.png", "png"},
};

std::vector<std::string> splitExtensions(const char* list) {
    std::vector<std::string> items;
    std::string item;
    for (const char* p = list; *p; ++p) {
        if (*p == '|') {
            items.push_back(item);
            item.clear();
        } else {
            item += *p;
        }
    }
    // The last item has no bar after it, so it is added here: "tif|tiff|jfx" gives three items. An
    // empty list would give one empty item.
    items.push_back(item);
    return items;
}

}  // namespace

int FindImageTypeIndex(const char* fileName) {
    // The last dot counts, so "scan.old.PDF" is looked up as "PDF" and, ignoring case, finds
    // record 0. A null name or one without a dot gives -1.
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    if (!dot) return -1;
    const std::string extension = dot + 1;
    for (int i = 0; i < static_cast<int>(std::size(kImageTypes)); ++i)
        for (const std::string& item : splitExtensions(kImageTypes[i].extensions))
            if (plat::text::equalNoCase(item, extension)) return i;
    return -1;
}

int GetImageFileType(const char* fileName) {
    const int index = FindImageTypeIndex(fileName);
    return index < 0 ? IMAGE_TYPE_NONE : kImageTypes[index].type;
}

bool IsImageFile(const char* fileName) {
    return GetImageFileType(fileName) != IMAGE_TYPE_NONE;
}

bool IsJbig2File(const char* fileName) {
    return GetImageFileType(fileName) == 5;
}

bool IsJpegFile(const char* fileName) {
    return GetImageFileType(fileName) == 0;
}

bool IsPdfFile(const char* fileName) {
    return GetImageFileType(fileName) == 2;
}

std::string GetImageFileExtensions(int type) {
    // Searches by type number, since the argument is not a table index.
    for (const ImageType& record : kImageTypes)
        if (record.type == type) return record.extensions;
    return {};
}

std::string GetImageFileFilter(const char* fileName) {
    const int index = FindImageTypeIndex(fileName);
    return index < 0 ? std::string() : kImageTypes[index].filter;
}

void ListImageFileExtensions(const char* fileName, std::vector<std::string>& out, char prefix) {
    const int index = FindImageTypeIndex(fileName);
    // For an unknown type the caller's list stays as it was; otherwise items are appended. With
    // the prefix '.', a TIFF name adds ".tif", ".tiff" and ".jfx".
    if (index < 0) return;
    for (const std::string& item : splitExtensions(kImageTypes[index].extensions))
        out.push_back(prefix ? std::string(1, prefix) + item : item);
}
