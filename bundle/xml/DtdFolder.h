#pragma once
#include <string>

// Where the DTDs of our XML documents are installed. Only this folder is handed to the XML
// layer's resolver, so an external DTD is never read from anywhere else.

// Replaces the lookup (the build tree's DTD folder in tests, a deliverable's own copy); an empty
// text restores the lookup.
void SetDtdFolder(const std::string& folder);

// The folder given to SetDtdFolder, else the first that exists of: the "XML", "xml", "data" and
// "html" subfolders of the program's folder (its real location; installed, "XML" leads to the
// prefix's share/tessaly/XML), for a program of the build tree the DTD folder of its sources,
// the program folder. Ends with a '/'.
std::string FindDtdFolder();
