#pragma once
#include <map>
#include <string>

// The bundle cover page is our own HTML page whose fields are named after the elements of
// "CoverPageInfo.xml". The page runs no script, so the program fills it before showing it:
//  - text between "<!--field:Name-->" and "<!--/field-->" becomes the value of Name;
//  - "@@Name|default@@" (inside an attribute) becomes the value of Name, or the default;
//  - text between "<!--if:Name-->" and "<!--/if-->" stays only when Name has a value.
// Values are HTML-escaped; a field the data lacks keeps the page's own text.

// The texts of the data file's elements below its root; empty when the file cannot be read.
std::map<std::string, std::string> ReadCoverPageInfo(const std::string& path);

std::string FillCoverPage(const std::string& page, const std::map<std::string, std::string>& values);

// & < > " ' and characters above 127 as character references.
std::string EscapeHtmlText(const std::string& text);
