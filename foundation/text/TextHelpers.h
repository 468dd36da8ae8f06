#pragma once
#include <string>

// Small text functions shared by the word index, transcripts and exporters. Texts are
// Windows-1252; letters are classified by plat::text.

// Trims white space and turns every inner run of it into one blank.
void CollapseWhiteSpace(std::string& out, const std::string& in);
// Appends a separator unless the text ends with one ('/' for a host path that uses '/');
// an empty text becomes "\".
void AddTrailingBackslash(std::string& path);
// Escapes '\', '{' and '}'; with lineBreaks each line feed becomes "\r\\par ".
void EscapeRtfText(std::string& out, const std::string& in, bool lineBreaks);
// Replaces the characters that may not stand in a file name (and, unless keepBlanks,
// blanks and tabs).
void ReplaceFileNameChars(std::string& out, const std::string& in, char replacement, bool keepBlanks);
// Line `index` (from 0) without its line feed; empty when the text has fewer lines.
std::string GetTextLine(const char* text, int index);
// 0 lower case only, 1 mixed, 2 no lower-case letter.
int GetTextCase(const char* text);
// Length of the word beginning at start, scanning no further than end.
int GetWordLength(const char* text, int end, int start);
// The canonical form of an address: unsafe characters percent-encoded, "." and ".."
// segments resolved; empty when the address cannot be parsed.
void CanonicalizeUrl(std::string& out, const std::string& url);
void FormatString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Appends the decimal digits of value to the zero-terminated text.
void AppendInt(int value, char* text);
