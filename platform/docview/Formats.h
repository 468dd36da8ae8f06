#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::docview {

// How a kind of document becomes a PDF.
enum class Road { Pdf, Text, Html, Mail, Image, Office };

struct Format {
    std::uint32_t fileId;
    const char* displayName;
    const char* formatName;
    Road road;
    // For the office road: the Debian package that converts it ("libreoffice-writer-nogui").
    const char* officePackage;
    // The extension the converter's input copy is given (with its dot).
    const char* extension;
};

enum class Detection { Found, NoFilter, Invalid, Protected };

// The format of a file from its extension (lower-cased, with the dot) checked against its first
// bytes (`head`, up to 64 KiB) and, for zip and compound files, the whole content (`bytes`).
// A signature in the content wins over the extension; text kinds go by the extension.
Detection detectFormat(std::string_view extension, std::string_view bytes, const Format*& format);

// Bounds of an office document given to the converter, which would otherwise spend minutes and
// gigabytes on a small hostile file.
inline constexpr std::uint64_t kMaxOfficeExpandedBytes = 256ull << 20;  // a package's members, declared
inline constexpr std::size_t kMaxOfficeMembers = 10000;
inline constexpr std::size_t kMaxOfficePages = 10000;   // explicit page breaks
inline constexpr std::size_t kMaxOfficeColumns = 1000;  // columns of one table
inline constexpr std::size_t kMaxRtfControlWord = 32;   // letters, as RTF allows
inline constexpr std::size_t kMaxRtfParameterDigits = 10;

// Checks an office document (`bytes` of the kind `format`) against the bounds above, from the
// package's declared member sizes and counts and, for word-processing text, its page breaks and
// table columns, without converting anything. False with `reason` when it is beyond them.
bool officeWithinBounds(const Format& format, std::string_view bytes, std::string& reason);
// The same for RTF bytes whatever their head: control words and their numbers, binary runs, page
// breaks and the cells of a row. Printing checks the RTF it lays out by it.
bool rtfWithinBounds(std::string_view bytes, std::string& reason);
// What the user is told of a document beyond the bounds, with the reason they gave.
std::string tooLargeToShow(const std::string& reason);

}  // namespace plat::docview
