#pragma once
#include <cstdint>
#include <vector>

class CTXAuxData;
class CTXFile;
class CThemeManager;
class XFile;

// How a read hands the stored theme over to the theme manager.
struct SAuxReadOptions {
    // The assigned theme takes the transcript's header and footer lines.
    bool withHdrFtr = true;
    // The program's option that lets the print setups stored in a transcript update its theme.
    bool storedSetupsUpdateTheme = false;
};

// The program's UseReporterSettings choice, one value for the process: every display read of
// aux data passes it as storedSetupsUpdateTheme. False until start-up (or the transcript
// window, after the options change) sets it.
void SetUseReporterSettings(bool use);
bool GetUseReporterSettings();

// Reader of the aux-data item of an open transcript, every stream version from 1 to 22. The
// item is read whole and parsed in memory: no read goes past its end, and a count beyond the
// record's room or a short item makes the item malformed. An object entry of a kind it does
// not know ends the reading with success, keeping what came before (the record is marked
// m_bReadInPart).
class CAuxDataReader {
public:
    CAuxDataReader(CTXFile& file, CThemeManager& themes);

    // The whole stream into the record, then the page count and first and last page numbers
    // of the transcript. 1 on success; 0 when the file cannot be read, has no aux data or the
    // stream is malformed. `mark` receives the stored mark, `version` the stream's version.
    int ReadAuxData(CTXAuxData& aux, std::uint16_t& mark, const SAuxReadOptions& options,
                    std::uint32_t* version = nullptr);
    // The part that versions up to 11 define; the position after it, or -1.
    long ReadAuxDataThroughPtxVersion11(CTXAuxData& aux, std::uint16_t& mark, std::uint32_t& version);
    // Only the part up to the transcript's GUID; 1 on success, 0 otherwise.
    int ReadHeader(CTXAuxData& aux);

private:
    long ReadThroughVersion11(CTXAuxData& aux, std::uint16_t& mark, std::uint32_t& version);
    int ReadWhole(CTXAuxData& aux, std::uint16_t& mark, const SAuxReadOptions& options,
                  std::uint32_t* version);
    int ReadUpToGuid(CTXAuxData& aux);
    bool LoadItem(std::vector<std::uint8_t>& item);

    CTXFile& m_file;
    CThemeManager& m_themes;
    std::uint64_t m_fileLength = 0;
};

struct SAuxWriteOptions {
    // The stored mark: 1 when set, else 0.
    bool writerMark = true;
    // False keeps the theme from being applied to the record before it is written.
    bool applyTheme = true;
};

// The record as a version-22 stream. The record must have a theme: its header and footer and
// print setups are stored. Before that, while the theme manager's flag is on and the caller
// allows it, the theme is applied to the record. False when there is no theme or a picture
// cannot be coded.
bool BuildAuxDataStream(CTXAuxData& aux, CThemeManager& themes, const SAuxWriteOptions& options,
                        std::vector<std::uint8_t>& stream);
// Builds the stream and writes it through `out` (a plain or an enciphering file).
bool WriteAuxDataStream(XFile& out, CTXAuxData& aux, CThemeManager& themes, const SAuxWriteOptions& options);
