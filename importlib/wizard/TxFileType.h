#pragma once
#include <functional>
#include <string>
#include <vector>

#include "importlib/api/TxImportData.h"

// The start of the default namespace of xmlLegal transcript XML.
inline constexpr const char* kXmlLegalNamespacePrefix = "http://www.xmllegal.org/";

// Texts shown when the input page's selection cannot be imported, recorded under
// "WZM_INVALIDENVELOPE".
inline constexpr const char* kMsgInputIsDirectory = "The filename entered is a directory";
inline constexpr const char* kMsgInputMissing = "The file does not exist";
// "The file <name> is not a valid transcript file.", followed by the reason (NotValidText).
inline constexpr const char* kMsgCannotImportTogether =
    "The files you have selected cannot all be imported at the same time.\r\nOnly valid PTF, PTX, or XML "
    "file files may be imported together.\r\n\r\nYou must change the selection before continuing.";
inline constexpr const char* kMsgCaseFile =
    "To import a Portable Case Format (*.PCF) file, please select\n\"New Case (from File)\" on the File New "
    "menu.";

// How the type of an import input is found: from its name and extension, and for some files
// from their first bytes.
class CTxFileTypes {
public:
    // The type code of `path` (CTxImportData::ETxFileTypes); -1 when it cannot be imported.
    static int _TxFileType(const char* path);
    // Why `path` cannot be imported (a sentence), or empty when it can (or there is no reason
    // beyond the text of the refusal).
    static std::string RefusalReason(const char* path);
    // "The file <name> is not a valid transcript file.", a blank line and the reason.
    static std::string NotValidText(const std::string& name, const std::string& path);
    // Whether the file's first 4096 bytes hold no control character but tab, line feed,
    // form feed and carriage return.
    static bool IsTextFile(const char* path);
    // Whether a file of this extension may be selected with others.
    static bool CanImportWithOthers(const std::string& extension);
    // Whether the records may be imported in one run: at most one, or all of types 1, 4 or 6.
    static bool CanImportTogether(const std::vector<CTxImportData>& records,
                                  const std::function<int(const char*)>& typeOf);
    // The text refusing the selection, or empty when it can be imported. `firstType` is the
    // type of the first record.
    static std::string RefusalText(const std::vector<CTxImportData>& records, int firstType,
                                   const std::function<int(const char*)>& typeOf);
    // Records a refusal under "WZM_INVALIDENVELOPE" and logs it.
    static void RecordRefusal(const std::string& text);
    // A name word in capitals as a capitalised word; acronyms, roman numerals and words
    // already in mixed case are kept.
    static std::string ProperCaseNameWord(const std::string& word);
    // Whether the file is an intact transcript container; remembered per path, size and
    // modification time.
    static bool IsIntactContainer(const char* path);
};
