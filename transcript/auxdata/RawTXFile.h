#pragma once
#include <cstdint>
#include <memory>
#include <string>

class CThemeManager;
class CThemeVX;
class CTXAuxData;
class XFile;

// What the finaliser does besides writing.
struct SFinalizeOptions {
    // The mark stored in the aux data.
    bool writerMark = true;
    // The transcript gets a new GUID.
    bool newIdentity = false;
    // A theme the import wizard offers (not owned); taken unless keepTheme is set.
    CThemeVX* offeredTheme = nullptr;
    bool keepTheme = false;
    // False keeps the theme from being applied to the aux data before it is written.
    bool applyTheme = true;
};

struct SRewriteOptions {
    // Read the source's aux data into the record before it is written.
    bool readSourceAuxData = false;
    // A final copy: a theme without its own errata sheet or witness certificate gets the
    // installed samples.
    bool finalCopy = false;
};

// Builds transcript containers: the body written by CTXWriteFile, enciphered when the aux
// data's header asks for it, the aux-data item and the trailer.
class CRawTXFile {
public:
    explicit CRawTXFile(CThemeManager& themes);
    ~CRawTXFile();

    // Writes `finalPath` from the body file and the aux data. The aux data's password is
    // upper-cased (and cut to 16 characters) in place first.
    bool FinalizeTranscript(const char* bodyPath, const char* finalPath, const SFinalizeOptions& options,
                            CTXAuxData& aux);
    // Copies the body into the output file (created by FinalizeTranscript); gives the base
    // offset and the CRC-32 of the stored body.
    bool AppendBody(const char* bodyPath, bool keepAuxOffset, std::uint32_t& baseOffset, bool encipher,
                    std::uint32_t& bodyCrc);
    // Writes a copy of `source` under `target` with the record as its aux data. On a refused
    // password or an unreadable source, the error handler holds "INVALIDPWD" or "NOOPENSOURCE".
    // Refused, with nothing written, when the record was read only in part or, when asked to
    // read it, the source's aux data cannot be read.
    bool RewriteAuxData(const char* source, const char* password, const char* target, CTXAuxData& aux,
                        const SRewriteOptions& options);
    // Loads the installed sample errata sheet and witness certificate into the aux data where
    // its theme has none; true.
    bool AddSampleSheets(CTXAuxData& aux);

private:
    CThemeManager& m_themes;
    std::shared_ptr<XFile> m_output;
};
