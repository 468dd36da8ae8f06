#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "exchange/PubCaseExportPTF.h"

class CPubBundleTranscript;
class CTXFile;

// The document pages an exhibit's aux data lists (each entry counts its own pages, at least one).
int ExhibitPageCount(const CCaseExhibit& exhibit);

// The name a failure gives an exhibit: its aux data's name, else the bundle's name of it, else
// its id.
std::string ExhibitLabel(const CPubBundle* bundle, const CCaseExhibit& exhibit);

// The PTF exporter as the package exporters derive from it; it adds nothing of its own.
class CPubCaseExportPCF : public CPubCaseExportPTF {};

// The three 8-byte keys of the enciphered exhibit-reference file: settings ("CaseExport",
// "EexKey1" to "EexKey3", 16 hexadecimal digits each) with a built-in default. Never logged.
struct SEexKeys {
    std::uint8_t keys[3][8];
    // Key 1 to 3.
    const std::uint8_t* Key(int number) const { return keys[number - 1]; }
    static SEexKeys Defaults();
    static SEexKeys Load();
};

// Writes one transcript of the bundle, with the exhibits linked to it, as a Tvx package: an XML
// information header, one byte 0x1A, then a zip archive holding the transcript as PTF text (and
// its VID file), the transcript file itself as "scriv.ptx", the exhibits, and the exhibit
// references in plain ("transcript.exh") and enciphered ("transcript.eex") form.
class CPubCaseExportTVX : public CPubCaseExportPCF {
public:
    CPubCaseExportTVX();
    ~CPubCaseExportTVX() override;

    // Raises the unsupported-operation failure: a package needs the bundle.
    void ExportTranscript(const std::string& target, CTXFile& file, const CTXAuxData& header) override;
    void Export(const char* target, CPubBundle* bundle, const CContentId& content) override;

    // Converts one exhibit into the folder; the file name written, empty when none was.
    std::string WriteExhibit(const std::string& folder, const CCaseExhibit& exhibit, int share);
    // The records of one exhibit's links not yet written (for the whole export), into the
    // plain file and the enciphered content.
    void WriteExhRecords(CExportFile& exh, CTXFile& transcript, const CCaseExhibit& exhibit,
                         const std::string& name);
    // The image converter's per-page callback.
    static void ImageExportCB(short page, void* exporter);
    // The package: the header, one byte 0x1A, then the zip archive copied whole. Written
    // through a temporary name; a failure raises the file I/O failure.
    void WritePackage(const std::string& zip, const std::string& target, const std::string& header);

    // The information header for a local time.
    static std::string FormatHeader(std::time_t when, int fileCount, const std::string& fingerPrint);
    // The SHA-1 digest of the file in base-32 text; empty when it cannot be read.
    static std::string FingerPrintOf(const std::string& path);
    // The enciphered form of an .eex content: blank-padded to at least 16 bytes and a multiple
    // of 8, Blowfish ECB under the key, base 64.
    static std::string EncipherEex(const std::string& content, const std::uint8_t key[8]);

    // The clock of the header (tests fix it).
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

    float GetPageStep() const { return pageStep; }
    const std::string& GetExhText() const { return exhText; }
    const std::string& GetFingerPrint() const { return fingerPrint; }

protected:
    void ExportTvx(const std::string& target, const CPubBundleTranscript& record, CPubBundle* bundle,
                   const CContentId& content);
    void WriteExhibits(const std::string& work, const CPubBundleTranscript& record,
                       const std::string& ptfPath);
    // A name not yet written in the working folder (letter case ignored): the stem, else the
    // stem followed by "-2", "-3" ... before the extension.
    std::string UniqueName(const std::string& stem, const std::string& extension);

    float pageStep = 0;
    float pageAccum = 0;
    std::string fingerPrint;
    std::string exhText;
    std::map<std::string, std::string> seenTexts;

    std::set<std::string> m_writtenNames;       // lower case
    std::vector<std::string> m_failedExhibits;  // exhibits whose file was not written
    std::function<std::time_t()> m_clock;
};
