#pragma once
#include <optional>
#include <string_view>

namespace plat::text {

// The character an RTF control word or control symbol stands for, by its name without the
// backslash ("emdash", "bullet", "~"): the characters RTF writes as words of their own, which a
// word processor writes for its dashes, quotes and fixed spaces. U+0000 for one that shows
// nothing (the optional hyphen "-", the zero-width joiners and direction marks); none for any
// other word. Shared by the RTF readers so that they read the same text.
std::optional<char16_t> rtfCharacter(std::string_view word);

// The code page of an RTF font's character set (\fcharsetN), or 0 for a set that names none the
// readers know, whose font reads in the document's code page. The symbol set reads as
// Windows-1252: its bytes are the font's pictures, not letters of a code page.
int rtfCharsetCodePage(long charset);

class CodePage;

// The code page text in an RTF font reads in: the font's \cpg where the suite reads that code page,
// else its character set's (`charsetCodePage`, from rtfCharsetCodePage; 0 for none), else the
// document's; Windows-1252 where the suite reads none of them.
const CodePage& rtfFontCodePage(int cpg, int charsetCodePage, int documentCodePage);

// The code page a document's character set word (\ansi, \mac, \pc, \pca) declares, or 0 for
// another word.
int rtfDocumentCodePage(std::string_view word);

}  // namespace plat::text
