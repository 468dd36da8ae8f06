#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "wizardlib/loadfile/LoadFileTypes.h"

class CLoadFileContentProcessor;

// One delimiter or qualifier choice: the text the user typed or picked (also what is stored)
// and the characters it stands for. "{tab}", "{newline}" and "[20]" name invisible characters.
class WIZARD_API CLoadFileMarker {
public:
    CLoadFileMarker() = default;
    explicit CLoadFileMarker(const std::string& displayText) { SetDisplayText(displayText); }

    void SetDisplayText(const std::string& text);
    // Whether a typed delimiter text is acceptable.
    static bool IsValid(const std::string& text);

    const std::string& GetDisplayText() const { return m_strDisplayText; }
    const std::string& GetChars() const { return m_strChars; }

private:
    friend class CKnownLoadFileMarkers;
    std::string m_strDisplayText;
    std::string m_strChars;
};

// The named markers: "{space}", "{tab}", "{none}" and "{newline}".
class WIZARD_API CKnownLoadFileMarkers {
public:
    static const std::map<std::string, CLoadFileMarker>& Get();
};

// One column of a load file as the import maps it.
struct WIZARD_API CLoadFileColumn {
    std::string m_strTarget = "[none]";
    bool m_bSkip = false;
    // 0 none, 1 a new document starts when the field is not empty, 2 when its value changes.
    std::int32_t m_nNewDocMode = 0;
    // The source field's data-type code when a load-file description gives one, else 0.
    std::uint32_t m_nSourceDataType = 0;
};

// The settings of one load-file type as the wizard pages use them.
struct WIZARD_API CLoadFileLSPData {
    CLoadFileMarker m_fieldDelim{","};
    // Separates several values inside one field.
    CLoadFileMarker m_subfieldDelim{"|"};
    CLoadFileMarker m_textQual{"{none}"};
    CLoadFileMarker m_rowDelim{"{newline}"};
    bool m_bFirstRowIsFieldNames = false;
    std::vector<CLoadFileColumn> m_columns;
};

// The load-file manager of an import wizard: the load-file types (presets and the types the
// user saved, kept in the settings under "ImportWiz\Mappings"), the delimiter choices, the
// target names, the chosen load file and the settings the pages edit.
class WIZARD_API CLoadFileMgr : public CKvoSettings {
public:
    using MarkerMap = std::map<std::string, CLoadFileMarker>;

    CLoadFileMgr();
    ~CLoadFileMgr() override;

    // Remembers the content processor (may be null) and fills the manager from the store.
    void Init(CLoadFileDataStore& store, CLoadFileContentProcessor* processor);
    // Builds the types table and the filter text, then adds the stored types.
    void InitSupportedLSP(CLoadFileDataStore& store);
    void LoadStoredTypes();
    // Stores a type and adds or updates it in the table; true when the type was new.
    bool SaveType(const CLSPDataStore& type);
    // True when the file opens for reading; then it becomes the load file. Otherwise a message
    // box tells why: `format` (one %s for the path) when given, else the open failure.
    bool ValidLoadFile(const std::string& path, const char* format = nullptr);

    const char* GetSectionKey() override { return m_strSection.c_str(); }
    // The settings live under the wizard library's own key, whatever the host's key is.
    plat::reg::Key OpenAppKey() override;

    std::map<std::string, CLoadFileLSPData>& GetTypes() { return m_types; }
    MarkerMap& GetFieldDelims() { return m_fieldDelims; }
    MarkerMap& GetTextQuals() { return m_textQuals; }
    MarkerMap& GetRowDelims() { return m_rowDelims; }
    std::vector<std::string>& GetTargetNames() { return m_targetNames; }
    std::string& GetCurrentTypeName() { return m_strCurrentType; }
    CLoadFileLSPData& GetCurrentSettings() { return m_current; }
    const std::string& GetLoadFilePath() const { return m_strLoadFilePath; }
    const std::string& GetFilterText() const { return m_strFilter; }
    CLoadFileContentProcessor* GetContentProcessor() const { return m_pProcessor; }

private:
    std::map<std::string, CLoadFileLSPData> m_types;
    MarkerMap m_fieldDelims;
    MarkerMap m_textQuals;
    MarkerMap m_rowDelims;
    std::vector<std::string> m_targetNames;
    std::string m_strLoadFilePath;
    std::string m_strCurrentType;
    std::string m_strFilter;
    CLoadFileLSPData m_current;
    CLoadFileContentProcessor* m_pProcessor = nullptr;
    std::string m_strSection;
};

// The settings key of the wizard library below HKEY_CURRENT_USER.
inline constexpr const char* kWizardSettingsKey = "SOFTWARE\\Tessaly\\Orvik Tessaly";

// The framework's cause code for a failed open (2 not found, 5 access denied, ...) from errno.
int FileOpenCause(int error);
