#pragma once
#include <string>

// Whether a character may not stand in a theme or file name: ! " # * / : < > ? \ | and,
// unless allowed, the ampersand among the printable ones; every control character but
// backspace.
bool IsRefusedNameChar(char c, bool allowAmpersand);
// The text with every byte below 32, the double quote and ! # * / : < > ? \ | (and the
// ampersand unless allowed) turned into an underscore; bytes of 128 and above stay.
std::string MakeFileNameSafe(const std::string& text, bool allowAmpersand);
