/*
 * Turns presets and saved settings into the load-file types, delimiter choices and target names of
 * the import wizard, and checks that a chosen load file can be read. Init drives the set-up:
 * InitSupportedLSP builds the types table from the store, LoadStoredTypes lays the saved types
 * over it, and the delimiter lists then become marker maps. Delimiter texts pass through
 * CLoadFileMarker, which keeps the shown text beside the characters the parser compares.
 * m_strSection is shared state that names the settings section, so it has to be set before a value
 * is read or written. SaveType writes a type to the settings and updates the same table.
 */
#include "wizardlib/loadfile/LoadFileMgr.h"

#include <cerrno>
#include <cstdlib>
#include <set>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/File.h"
#include "platform/msgbox/MessageBox.h"
#include "wizardlib/loadfile/LoadFileParser.h"

namespace {

constexpr const char* kMappingsSection = "ImportWiz\\Mappings";
constexpr const char* kAllFilesFilter = "All Files (*.*)|*.*";

// The character of the decimal code between brackets (its low 8 bits); none for code 0.
void appendCode(const std::string& digits, std::string& out) {
    // atoi gives 0 for text without leading digits, so "[x]" adds nothing; "[300]" adds a comma,
    // because 300 & 0xFF is 44.
    const int code = std::atoi(digits.c_str());
    if (code != 0) out += static_cast<char>(code & 0xFF);
}

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // A non-blank exists here, so both searches succeed: "  a b " has its first at 2 and its last
    // at 4, which gives the 3 characters "a b".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Splits at `separator`, skipping empty pieces.
std::vector<std::string> splitNonEmpty(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == separator) {
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last piece has no separator behind it and would be lost without this; ",a,,b" gives "a"
    // and "b".
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// A delimiter choice map from a default and a custom blank-separated list.
void fillMarkers(const std::string& defaults, const std::string& custom, CLoadFileMgr::MarkerMap& out) {
    std::string joined = trimBlanks(defaults + " " + custom);
    // The search resumes at the same position, so a run of three or more blanks also shrinks to
    // one.
    for (auto pos = joined.find("  "); pos != std::string::npos; pos = joined.find("  ", pos))
        joined.erase(pos, 1);
    for (const auto& piece : splitNonEmpty(joined, ' ')) {
        CLoadFileMarker marker(piece);
        // Keyed by display text: a custom text that repeats a default gives one choice, and the
        // choices are sorted by text, not in list order.
        out[marker.GetDisplayText()] = marker;
    }
}

// The subfield delimiter is left alone, so a new entry keeps its "|".
void setMarkers(CLoadFileLSPData& data, const std::string& field, const std::string& qual,
                const std::string& row) {
    data.m_fieldDelim.SetDisplayText(field);
    data.m_textQual.SetDisplayText(qual);
    data.m_rowDelim.SetDisplayText(row);
}

}  // namespace

void CLoadFileMarker::SetDisplayText(const std::string& text) {
    VXLogPPDebug("void CLoadFileMarker::SetDisplayText(const std::string&)");
    const auto& known = CKnownLoadFileMarkers::Get();
    // Named markers are settled first because "{none}" has no characters, and the fallback at the
    // end would turn it into the literal text "{none}".
    if (auto it = known.find(text); it != known.end()) {
        m_strDisplayText = it->second.m_strDisplayText;
        m_strChars = it->second.m_strChars;
        return;
    }
    m_strDisplayText = text;
    std::string chars;
    if (text.size() > 1 && text[0] == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos || close <= 1) {
            VXLogPPWarnF("Unexpected error parsing marker: %s", text.c_str());
        } else {
            // For "[13][10]" close is 3 and the first code is "13"; the second bracket opens at 4,
            // secondClose is 7, the last index, and "10" is cut from index 5. The result is CR LF.
            appendCode(text.substr(1, close - 1), chars);
            if (close + 1 < text.size()) {
                const auto secondClose = text.find(']', close + 2);
                if (text[close + 1] == '[' && secondClose == text.size() - 1) {
                    appendCode(text.substr(close + 2, secondClose - close - 2), chars);
                } else {
                    VXLogPPWarnF("Unexpected error parsing marker: %s", text.c_str());
                    chars.clear();
                }
            }
        }
    }
    // Plain text stands for itself, and so does bracket text that gave no character, such as "[]",
    // "[0]" or "[20]x".
    m_strChars = chars.empty() ? text : chars;
}

bool CLoadFileMarker::IsValid(const std::string& text) {
    if (text.empty()) return false;
    if (CKnownLoadFileMarkers::Get().count(text)) return true;
    // Leaves room for three digits, as in "[254]". The two-code form "[13][10]", which
    // SetDisplayText can read, is not accepted here.
    if (text.size() >= 6) return false;
    if (text.size() == 1) return true;
    if (text.size() < 3 || text.front() != '[' || text.back() != ']') return false;
    // Only the digits are checked, not the value: "[999]" passes.
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

const std::map<std::string, CLoadFileMarker>& CKnownLoadFileMarkers::Get() {
    // Built directly, not through SetDisplayText, which looks the table up.
    static const std::map<std::string, CLoadFileMarker> table = [] {
        std::map<std::string, CLoadFileMarker> t;
        auto add = [&t](const char* display, const char* chars) {
            CLoadFileMarker& m = t[display];
            m.m_strDisplayText = display;
            m.m_strChars = chars;
        };
        add("{space}", " ");
        add("{tab}", "\t");
        // With no characters the parser's firstChar gives -1, which equals no byte, so this choice
        // switches the delimiter off.
        add("{none}", "");
        add("{newline}", "\r\n");
        return t;
    }();
    return table;
}

CLoadFileMgr::CLoadFileMgr() = default;
CLoadFileMgr::~CLoadFileMgr() = default;

plat::reg::Key CLoadFileMgr::OpenAppKey() {
    plat::reg::Key key;
    // The result of create is not looked at, so a caller has to test the returned key, as
    // LoadStoredTypes does.
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create(kWizardSettingsKey, plat::reg::kRead | plat::reg::kWrite, key);
    return key;
}

void CLoadFileMgr::Init(CLoadFileDataStore& store, CLoadFileContentProcessor* processor) {
    m_pProcessor = processor;
    // Must come before the current type is picked. That one is the first name in the map's sorted
    // order, which need not be the first preset and may be a stored type.
    InitSupportedLSP(store);
    if (!m_types.empty()) m_strCurrentType = m_types.begin()->first;
    fillMarkers(store.GetDefaultFieldDelims(), store.GetCustomFieldDelims(), m_fieldDelims);
    fillMarkers(store.GetDefaultTextQuals(), store.GetCustomTextQuals(), m_textQuals);
    fillMarkers(store.GetDefaultRowDelims(), store.GetCustomRowDelims(), m_rowDelims);
    for (auto& name : splitNonEmpty(store.GetFieldMappings(), ',')) m_targetNames.push_back(name);
}

void CLoadFileMgr::InitSupportedLSP(CLoadFileDataStore& store) {
    VXLogPPDebug("void CLoadFileMgr::InitSupportedLSP(CLoadFileDataStore&)");
    std::vector<CLSPDataStore> presets;
    store.GetLSPData(presets);
    std::set<std::string> filters;
    m_strFilter.clear();
    for (const auto& preset : presets) {
        // Columns are appended to the entry below, and Init appends the target names too, so a
        // manager is to be initialised once.
        CLoadFileLSPData& entry = m_types[preset.m_strName];
        setMarkers(entry, preset.m_strFieldDelim, preset.m_strTextQual, preset.m_strRowDelim);
        entry.m_bFirstRowIsFieldNames = preset.m_nFirstRowIsFieldNames != 0;
        for (auto piece : splitNonEmpty(preset.m_strFieldMappings, ',')) {
            CLoadFileColumn column;
            // The prefix becomes the new-document mode and is cut off: "%[none]" gives mode 1 with
            // target "[none]", a column that imports nothing but still starts documents. Pieces
            // are never empty, so index 0 exists.
            if (piece[0] == '%') {
                column.m_nNewDocMode = 1;
                piece.erase(0, 1);
            } else if (piece[0] == '*') {
                column.m_nNewDocMode = 2;
                piece.erase(0, 1);
            }
            column.m_strTarget = piece;
            entry.m_columns.push_back(column);
        }
        filters.insert(preset.m_strFilter);
        m_strFilter += preset.m_strFilter + "|";
    }
    if (m_types.empty()) {
        // Guarantees at least one type, with default markers, so Init finds a current type even
        // when the store has no presets.
        m_types["Custom"];
        filters.insert(kAllFilesFilter);
        m_strFilter += std::string(kAllFilesFilter) + "|";
    }
    if (filters.count(kAllFilesFilter)) {
        // Puts the all-files entry first and the others behind it in sorted order, each once.
        // Without that entry the text keeps the preset order and any repeats.
        m_strFilter = std::string(kAllFilesFilter) + "|";
        for (const auto& filter : filters)
            if (filter != kAllFilesFilter) m_strFilter += filter + "|";
    }
    // Runs last so that a stored type overrides a preset of the same name.
    LoadStoredTypes();
}

void CLoadFileMgr::LoadStoredTypes() {
    m_strSection = kMappingsSection;
    std::vector<std::string> names;
    {
        // The names are collected first, and both keys go out of scope before the loop below reads
        // the values of each type.
        plat::reg::Key appKey = OpenAppKey();
        plat::reg::Key mappings;
        if (!appKey || appKey.open(m_strSection, plat::reg::kRead, mappings) != plat::reg::kSuccess) return;
        std::string name;
        for (std::uint32_t i = 0; mappings.enumKey(i, name) == plat::reg::kSuccess; ++i)
            names.push_back(name);
    }
    for (const auto& name : names) {
        m_strSection = std::string(kMappingsSection) + "\\" + name;
        // A stored type named like a preset replaces its markers but keeps its columns; one with a
        // new name has no columns.
        CLoadFileLSPData& entry = m_types[name];
        std::string field, qual, row;
        ReadString("Field Delimiter", field, "", 255);
        ReadString("Text Qualifier", qual, "", 255);
        ReadString("Row Delimiter", row, "", 255);
        setMarkers(entry, field, qual, row);
        std::uint32_t firstRow = 0;
        ReadDWord("First Row is Field Name", firstRow, 0);
        // The stored flag is read but a stored type always starts with the first row as data.
        entry.m_bFirstRowIsFieldNames = false;
    }
}

bool CLoadFileMgr::SaveType(const CLSPDataStore& type) {
    // Only the three marker texts and the first-row flag are written; the filter and the field
    // mappings of the type are not.
    m_strSection = std::string(kMappingsSection) + "\\" + type.m_strName;
    WriteString("Field Delimiter", type.m_strFieldDelim.c_str());
    WriteString("Row Delimiter", type.m_strRowDelim.c_str());
    WriteString("Text Qualifier", type.m_strTextQual.c_str());
    WriteInt("First Row is Field Name", type.m_nFirstRowIsFieldNames);
    // An existing entry is reused with its columns and subfield delimiter, and isNew is then
    // false.
    auto [it, isNew] = m_types.try_emplace(type.m_strName);
    setMarkers(it->second, type.m_strFieldDelim, type.m_strTextQual, type.m_strRowDelim);
    it->second.m_bFirstRowIsFieldNames = type.m_nFirstRowIsFieldNames != 0;
    return isNew;
}

// ValidLoadFile and CLoadFileParser::Open both put this number in their message, so a missing file
// reads "CFile cause 2".
int FileOpenCause(int error) {
    switch (error) {
        case 0:
            return 0;
        case ENOENT:
            return 2;  // file not found
        case ENOTDIR:
        case ENAMETOOLONG:
            return 3;  // bad path
        case EMFILE:
        case ENFILE:
            return 4;  // too many open files
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return 5;  // access denied
        case EBUSY:
            return 11;  // sharing violation
        default:
            return 1;  // generic
    }
}

bool CLoadFileMgr::ValidLoadFile(const std::string& path, const char* format) {
    plat::fs::File file;
    const int error = file.open(path, plat::fs::Access::Read, plat::fs::Share::ReadWrite,
                                plat::fs::Disposition::OpenExisting);
    if (error == 0) {
        // A file whose text cannot be kept is refused here, its characters named.
        file.close();
        // Open reads the whole file once to tell its encoding and shows its own message box on
        // refusal, so none is shown here and `format` is not used.
        CLoadFileParser parser;
        if (!parser.Open(path)) {
            m_strLoadFilePath.clear();
            return false;
        }
        m_strLoadFilePath = path;
        return true;
    }
    m_strLoadFilePath.clear();
    std::string message =
        "Unable to open Load File " + path + ". CFile cause " + std::to_string(FileOpenCause(error));
    // Logged before `format` can replace the text, so the cause number stays in the debug log when
    // the box shows the caller's wording.
    VXLogPPDebug(KVO_LOG_LOCATION(message).c_str());
    if (format) {
        // The path takes the place of the format's first "%s"; nothing else in it is read.
        message = format;
        if (auto pos = message.find("%s"); pos != std::string::npos) message.replace(pos, 2, path);
    }
    VXLogPPWarnF("Input refused: %s", message.c_str());
    plat::msgbox::show(message, "", plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
    return false;
}
