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

}  // namespace plat::docview
