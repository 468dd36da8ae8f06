/*
 * Builds one TVX file for a single bundle transcript: a readable XML header, one separator byte
 * and a zip archive. ExportTvx fills a working folder with the PTF text, a copy of the transcript,
 * the exhibit files and two lists of exhibit references, one plain and one enciphered, then zips
 * it and puts the header in front. The PTF must exist before WriteExhibits runs, because its hash
 * goes into the enciphered list and into the header. Names in use, texts already seen and
 * fractions of progress are kept in members across exhibits. Exhibits that fail are reported by an
 * exception at the very end.
 */
#include "exchange/PubCaseExportTVX.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bundle/model/PubBundle.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "exchange/CaseExportException.h"
#include "exchange/ExportText.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/crypto/TzfcBlowfish.h"
#include "foundation/crypto/TzfcEncoders.h"
#include "foundation/files/ScopeGuard.h"
#include "foundation/files/XFileSys.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/tzfc/TzfcIdent.h"
#include "images/engine/ImageManager.h"
#include "images/exhibits/ExhibitFiles.h"
#include "images/exhibits/PEXFile.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/text/TranscriptRangeText.h"

namespace {

using exporttext::CollapseWhiteSpace;
using exporttext::ExtensionOf;
using exporttext::Lower;
using exporttext::Safe;

constexpr const char* kWorkExtensions = "ptf|vid|exh|eex|tif|pdf|ptx";
constexpr const char* kPtfName = "transcript.ptf";

std::string Join(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

// One exhibit-reference record with the given line end.
std::string Record(const std::string& text, const std::string& name, const char* eol) {
    std::string record;
    // The linked text goes after \r= and the exhibit's file name after \p=. The \a= entry is
    // written without a value.
    record += "\\{=e";
    record += eol;
    record += "\\r=" + text + eol;
    record += "\\p=" + name + eol;
    record += "\\a=";
    record += eol;
    record += "\\}=e";
    record += eol;
    return record;
}

// Turns 16 hexadecimal digits into 8 bytes, two digits each, so a text starting with 1F gives 31
// as its first byte. When it returns false, out may already be partly filled and must not be used.
bool ParseKey(const std::string& text, std::uint8_t out[8]) {
    if (text.size() != 16) return false;
    for (int i = 0; i < 8; ++i) {
        unsigned value = 0;
        if (std::sscanf(text.c_str() + 2 * i, "%2x", &value) != 1) return false;
        // sscanf alone is too lenient: %2x also accepts leading blanks or a sign, so a pair such
        // as +5 would pass. Both characters are therefore checked as digits.
        if (!std::isxdigit(static_cast<unsigned char>(text[2 * i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[2 * i + 1])))
            return false;
        out[i] = static_cast<std::uint8_t>(value);
    }
    return true;
}

// Names the settings section from which the EexKey values are read.
class CEexKeySettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "CaseExport"; }
};

}  // namespace

// Null entries are skipped, and each other entry counts as at least one page: entries of 3 pages,
// 0 pages and null give 4. The cap of 1000000 keeps the sum well within an int. WriteExhibit uses
// the count to spread progress.
int ExhibitPageCount(const CCaseExhibit& exhibit) {
    long pages = 0;
    for (const auto& page : exhibit.auxData.m_Pages)
        if (page) pages += page->m_nPages > 1 ? page->m_nPages : 1;
    return static_cast<int>(pages > 1000000 ? 1000000 : pages);
}

// Tries the exhibit's own name, then the name in the bundle's record, then the id. The bundle may
// be null, in which case the second step is skipped.
std::string ExhibitLabel(const CPubBundle* bundle, const CCaseExhibit& exhibit) {
    if (!exhibit.auxData.m_strName.empty()) return exhibit.auxData.m_strName;
    CPubBundleExhibit record;
    if (bundle && bundle->GetExhibit(CContentId(CContentId::kindDocument, exhibit.exhibitId), record) &&
        !record.m_strExhibitName.empty())
        return record.m_strExhibitName;
    return exhibit.exhibitId;
}

// SEexKeys --------------------------------------------------------------------------------------

SEexKeys SEexKeys::Defaults() {
    return SEexKeys{{{0x5A, 0x31, 0xC4, 0x0E, 0x97, 0x6B, 0x28, 0xD3},
                     {0x3E, 0x82, 0x1F, 0xB5, 0x64, 0xDA, 0x07, 0x9C},
                     {0xA1, 0x4F, 0x76, 0x2C, 0xE8, 0x13, 0xBD, 0x50}}};
}

// Each key is replaced on its own, so one stored value can be used while the other two stay at
// their built-in values.
SEexKeys SEexKeys::Load() {
    SEexKeys keys = Defaults();
    CEexKeySettings settings;
    static constexpr const char* kNames[3] = {"EexKey1", "EexKey2", "EexKey3"};
    for (int i = 0; i < 3; ++i) {
        std::string text;
        settings.ReadString(kNames[i], text, "", 64);
        // Parsing goes into this local buffer because ParseKey can fail halfway. Copying only on
        // success keeps a half-parsed value out of the built-in key.
        std::uint8_t key[8];
        // A stored value that is not 16 hexadecimal digits leaves the built-in key.
        if (!text.empty() && ParseKey(text, key)) std::memcpy(keys.keys[i], key, 8);
    }
    return keys;
}

// CPubCaseExportTVX -----------------------------------------------------------------------------

CPubCaseExportTVX::CPubCaseExportTVX() : m_clock([] { return std::time(nullptr); }) {}

CPubCaseExportTVX::~CPubCaseExportTVX() = default;

// Throws whatever it is given: this exporter works from a bundle, through Export.
void CPubCaseExportTVX::ExportTranscript(const std::string&, CTXFile&, const CTXAuxData&) {
    ThrowCaseExportUnsupported(__FILE__, __LINE__);
}

// The id must find a transcript in the bundle. There is no fallback to exporting all of them, and
// an empty target path is refused as well.
void CPubCaseExportTVX::Export(const char* target, CPubBundle* bundle, const CContentId& content) {
    RunGuarded([&] {
        m_bundle = bundle;
        CPubBundleTranscript record;
        if (!bundle || !target || !*target || !bundle->GetTranscript(content, record))
            ThrowCaseExportInvalidData(__FILE__, __LINE__);
        ExportTvx(target, record, bundle, content);
    });
}

// The steps depend on one another: the PTF is made first, WriteExhibits hashes it, the folder is
// zipped, and the final file is put together once the fingerprint is known.
void CPubCaseExportTVX::ExportTvx(const std::string& target, const CPubBundleTranscript& record,
                                  CPubBundle* bundle, const CContentId& content) {
    m_title = "Exporting " + record.m_strTitle;
    m_percent = 0;
    m_message = "Writing transcript";
    UpdateProgress(false);

    std::string work;
    CreateWorkFolder(work);
    // Reserves the package's own file names, so that an exhibit cannot overwrite one of them. They
    // are in lower case because UniqueName looks names up that way. The assignment also drops
    // names left from an earlier export.
    m_writtenNames = {"transcript.ptf", "transcript.vid", "scriv.ptx", "transcript.exh", "transcript.eex"};
    m_failedExhibits.clear();
    const std::string ptfPath = Join(work, kPtfName);

    // The PTF text (and its VID file) without progress of its own.
    {
        CPubCaseExportPTF ptf;
        ptf.Export(ptfPath.c_str(), bundle, content);
    }

    std::string transcriptPath;
    ResolveLocator(transcriptPath, record);
    m_percent += 10;
    UpdateProgress(false);
    if (transcriptPath.empty()) ThrowCaseExportInvalidData(__FILE__, __LINE__);
    // The transcript goes into the package as it is, under a fixed name. copyFile returns 0 on
    // success and otherwise an error code, which is turned into the message.
    if (const int error = plat::fs::copyFile(transcriptPath, Join(work, "scriv.ptx"), false); error != 0)
        ThrowCaseExportFileError("scriv.ptx: " + CaseExportErrorText(error), __FILE__, __LINE__);

    WriteExhibits(work, record, ptfPath);

    m_title = "Finishing export process";
    m_message = "Writing TVX file";
    UpdateProgress(false);

    // The archive is made in a temporary file first, because in the target it has to follow the
    // header.
    std::string zip;
    if (!MakeTempFileName("~ZP", zip))
        ThrowCaseExportFileError("The temporary archive cannot be made", __FILE__, __LINE__);
    // Removes the temporary archive on every way out, including a failure in ZipFolder or
    // WritePackage.
    ScopeGuard removeZip([&] { plat::fs::removeFile(zip); });
    ZipFolder(work, kWorkExtensions, zip, nullptr, false);

    m_percent += 10;
    m_message = "Cleaning up";
    UpdateProgress(false);
    // The exhibits and texts are in the archive by now, so the working copies can go before the
    // target is written.
    DeleteWorkFiles(work, kWorkExtensions);

    // fingerPrint was set by WriteExhibits, so this call has to come after it.
    WritePackage(zip, target, FormatHeader(m_clock(), m_fileCount, fingerPrint));
    DeleteWorkFolder();

    // Thrown only after the target has been written: the package is there, and the exception tells
    // the caller which exhibits it lacks.
    if (!m_failedExhibits.empty()) {
        std::string details = "Exhibits left out:";
        for (const std::string& name : m_failedExhibits) details += " " + name + ";";
        // Drops the semicolon after the last name.
        details.pop_back();
        ThrowCaseExportFileError(details, __FILE__, __LINE__);
    }
}

// Writes the exhibit files and both reference lists. transcript.exh is filled exhibit by exhibit,
// while the same records gather in exhText and are enciphered into transcript.eex at the end.
void CPubCaseExportTVX::WriteExhibits(const std::string& work, const CPubBundleTranscript& record,
                                      const std::string& ptfPath) {
    CExportFile exh;
    exh.Open(Join(work, "transcript.exh"));

    CCaseExhibitList exhibits;
    GetTranscriptExhibits(record, exhibits);
    if (!exhibits.empty()) {
        // One session serves the linked texts of every exhibit.
        std::string transcriptPath;
        ResolveLocator(transcriptPath, record);
        if (transcriptPath.empty() || !CTXSessionMgr::IsFileIntact(transcriptPath.c_str()))
            ThrowCaseExportInvalidData(__FILE__, __LINE__);
        CTXSessionMgr sessions;
        CTXFile* transcript = sessions.OpenSession(transcriptPath.c_str(), nullptr);
        if (!transcript) ThrowCaseExportInvalidData(__FILE__, __LINE__);
        // Declared after the session manager, so it closes the session while the manager still
        // exists, even if an exhibit throws.
        ScopeGuard close([&] { sessions.CloseSession(transcript); });

        const int count = static_cast<int>(exhibits.size());
        // The exhibits share 80 points of progress by whole-number division, so three exhibits get
        // 26 each. The count cannot be 0 inside this branch.
        const int share = 80 / count;
        // Both members last longer than this call. They are cleared once before the loop and not
        // per exhibit, since they have to carry over from one exhibit to the next.
        seenTexts.clear();
        exhText.clear();
        int number = 0;
        for (const auto& exhibit : exhibits) {
            char message[64];
            std::snprintf(message, sizeof message, "Exporting exhibit %d of %d", ++number, count);
            m_message = message;
            UpdateProgress(false);
            // An empty name means that the exhibit was not saved.
            const std::string name = WriteExhibit(work, *exhibit, share);
            if (name.empty()) {
                // No file, no record: the failure names it when the package is written.
                m_failedExhibits.push_back(ExhibitLabel(m_bundle, *exhibit));
                continue;
            }
            WriteExhRecords(exh, *transcript, *exhibit, name);
        }
    } else {
        // Without exhibits the plain list still holds one record, with empty text and name.
        exh.Write(Record("", "", "\r\n"));
    }
    exh.Commit();

    // The hash is taken from the finished PTF file. It is kept in the member because ExportTvx
    // needs it again for the package header.
    fingerPrint = FingerPrintOf(ptfPath);
    // This text uses bare line feeds, as do the records in exhText, while transcript.exh has
    // carriage returns as well.
    std::string content = "\\f=" + fingerPrint + "\n\\v=1.0\n" + exhText;
    const SEexKeys keys = SEexKeys::Load();
    CExportFile eex;
    eex.Open(Join(work, "transcript.eex"));
    eex.Write(EncipherEex(content, keys.Key(2)));
    eex.Commit();
}

// Returns a name not yet used in this export and reserves it. Case is ignored in the comparison,
// but the returned name keeps its own: if photo.tif is taken, Photo gives Photo-2.tif and after
// that Photo-3.tif. A caller whose save fails must erase the lower-case name again.
std::string CPubCaseExportTVX::UniqueName(const std::string& stem, const std::string& extension) {
    std::string name = stem + extension;
    for (int n = 2; m_writtenNames.count(Lower(name)); ++n) name = stem + "-" + std::to_string(n) + extension;
    m_writtenNames.insert(Lower(name));
    return name;
}

// Returns the file name written in the folder, or an empty string on failure. PDFs are extracted
// as they are, images are saved as TIF, and anything else is copied under the extension of the
// extracted file.
std::string CPubCaseExportTVX::WriteExhibit(const std::string& folder, const CCaseExhibit& exhibit,
                                            int share) {
    std::string safe = Safe(exhibit.auxData.m_strName);
    if (folder.size() + 1 + safe.size() + 4 > 239) {
        const long room = 240 - static_cast<long>(folder.size());
        safe.resize(static_cast<std::size_t>(room > 1 ? room : 1));
    }

    if (exhibit.isPdf) {
        VXLogPPDebugF("PDF\t%s %d %s", __FILE__, __LINE__, __func__);
        // PDF names are put in lower case, and trailing blanks are removed first so that the
        // extension can be recognised: "Report.PDF " gives report, and then report.pdf.
        std::string base = Lower(safe);
        while (!base.empty() && std::isspace(static_cast<unsigned char>(base.back()))) base.pop_back();
        if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".pdf") == 0) base.resize(base.size() - 4);
        // A name consisting only of .pdf has nothing left at this point and would otherwise become
        // a file without a stem.
        if (base.empty()) base = "_";
        const std::string name = UniqueName(base, ".pdf");
        const std::string target = Join(folder, name);
        IExhibitFiles* files = GetExhibitFiles();
        const bool saved = files && files->ExtractNativeFile(exhibit.path, target);
        VXLogPPDebugF("Save of input PEX file 0 as %s %s", target.c_str(), saved ? "succeeded" : "failed");
        if (!saved) {
            // Frees the name, so a later exhibit with the same name does not get a number for a
            // file that does not exist.
            m_writtenNames.erase(Lower(name));
            return {};
        }
        ImageExportCB(0, this);
        return name;
    }

    if (exhibit.auxData.m_bIsImage) {
        const std::string name = UniqueName(safe, ".tif");
        // Taken from the final name and not from safe, so that a number added by UniqueName is
        // kept: photo-2.tif is saved with the stem photo-2. The image manager is given the
        // extension separately.
        const std::string stem = name.substr(0, name.size() - 4);
        const int pages = ExhibitPageCount(exhibit);
        // Progress per page, for example a share of 26 over 4 pages gives 6.5. An exhibit without
        // counted pages takes a step of 1, which avoids dividing by zero.
        pageStep = pages == 0 ? 1.0f : static_cast<float>(share) / static_cast<float>(pages);
        pageAccum = 0;
        int result = 0;
        try {
            // The last pointer comes back as the context of ImageExportCB, which casts it to this
            // class, so it must be this object.
            result = TzImage::CImageManager::SavePEXAs(exhibit.path, folder, stem, ".tif", &ImageExportCB,
                                                       this, false);
        } catch (CVXException* e) {
            // The exception arrives as a pointer and is released here. The exhibit then counts as
            // failed and the export goes on.
            e->Delete();
            result = 0;
        }
        // The file itself must exist too, since the reference records will point to it by this
        // name.
        if (result != 1 || !plat::fs::exists(Join(folder, name))) {
            m_writtenNames.erase(Lower(name));
            return {};
        }
        return name;
    }

    std::string returned;
    std::unique_ptr<IPEXFile> package = OpenExhibitPackage(exhibit.path);
    if (!package) return {};
    std::string extracted;
    bool ok = false;
    std::string destination;
    if (package->GetFile(0, extracted)) {
        // The extension comes from the extracted file, as the exhibit's name may have none or a
        // different one.
        const std::string extension = Safe(ExtensionOf(extracted));
        // A name that already ends in the extension does not get it twice.
        const bool named = !extension.empty() && exporttext::EndsWithNoCase(safe, extension.c_str());
        // The extension is cut off before the call so that a number lands in front of it: a second
        // memo.doc becomes memo-2.doc, not memo.doc-2.doc.
        const std::string name = named ? UniqueName(safe.substr(0, safe.size() - extension.size()), extension)
                                       : UniqueName(safe, extension);
        destination = Join(folder, name);
        ok = plat::fs::copyFile(extracted, destination, false) == 0;
        if (ok) {
            // Set only after a successful copy. On the other paths the empty string tells
            // WriteExhibits to leave the exhibit out.
            returned = name;
            ImageExportCB(0, this);
        } else {
            m_writtenNames.erase(Lower(name));
        }
    } else {
        VXLogPPErrorF("IPEXFile::GetFile(0) failed\t%s %d %s", __FILE__, __LINE__, __func__);
    }
    VXLogPPDebugF("Save of input PEX file 0 as %s %s", destination.c_str(), ok ? "succeeded" : "failed");
    package->Close();
    return returned;
}

// Turns fractional steps into whole points of progress and carries the rest over. With a step of
// 6.5 the first call adds 6 and keeps 0.5. The second brings this to 7, adds 6 and keeps 1,
// because the loop runs only while the rest is above 1.
void CPubCaseExportTVX::ImageExportCB(short, void* context) {
    auto* self = static_cast<CPubCaseExportTVX*>(context);
    self->pageAccum += self->pageStep;
    while (self->pageAccum > 1) {
        self->m_percent += 1;
        self->pageAccum -= 1;
        // A cancel takes effect at the next step that does not defer it.
        self->UpdateProgress(true);
        VXLogPPDebugF("ImageExportCB() m_nPercent: %d", self->m_percent);
    }
}

// Writes one record for each linked text that has not been seen yet. WriteExhibits calls it only
// after the exhibit's file was saved, so the records name files that exist.
void CPubCaseExportTVX::WriteExhRecords(CExportFile& exh, CTXFile& transcript, const CCaseExhibit& exhibit,
                                        const std::string& name) {
    for (const CTxLinkInfo& link : exhibit.links) {
        std::string text;
        // Line numbers and the end position travel as 8-bit values.
        const auto startLine = static_cast<std::uint8_t>(link.startLine);
        const auto endLine = static_cast<std::uint8_t>(link.endLine);
        const auto endPos = static_cast<std::uint8_t>(link.endPos - 1);
        RangeToString(transcript, text, static_cast<unsigned>(link.startPage), startLine,
                      static_cast<unsigned>(link.startPos), static_cast<unsigned>(link.endPage), endLine,
                      endPos, true, false);
        while (!text.empty() && std::strchr(" .;:,", text.back()) != nullptr) text.pop_back();
        // Compared in lower case and after the closing punctuation was removed, so "Exhibit 5."
        // and "exhibit 5," count as the same text. The map covers all exhibits of the export: a
        // text linked to two exhibits is recorded for the first one only.
        const std::string key = Lower(text);
        if (seenTexts.count(key)) continue;
        seenTexts[key] = key;
        // Only text that crosses a line or page is collapsed to a single line. A record is built
        // line by line, so a break inside the text would split its \r= entry.
        if (link.startPage != link.endPage || link.startLine != link.endLine) text = CollapseWhiteSpace(text);
        // Both lists must get the same records in the same order. Only the line ends differ.
        exh.Write(Record(text, name, "\r\n"));
        exhText += Record(text, name, "\n");
    }
}

// Puts the target together from the header, one separator byte and the archive copied in blocks.
// The archive is opened first, so a missing one is reported before the target is touched.
void CPubCaseExportTVX::WritePackage(const std::string& zip, const std::string& target,
                                     const std::string& header) {
    plat::fs::File in;
    if (const int error =
            in.open(zip, plat::fs::Access::Read, plat::fs::Share::Read, plat::fs::Disposition::OpenExisting);
        error != 0)
        ThrowCaseExportFileError(zip + ": " + CaseExportErrorText(error), __FILE__, __LINE__);
    CExportFile out;
    out.Open(target);
    out.Write(header);
    // The length is passed because this is a single raw byte that divides the readable header from
    // the binary archive.
    out.Write("\x1A", 1);
    char block[1024];
    while (true) {
        std::size_t done = 0;
        if (const int error = in.read(block, sizeof block, done); error != 0)
            ThrowCaseExportFileError(zip + ": " + CaseExportErrorText(error), __FILE__, __LINE__);
        if (done > 0) out.Write(block, done);
        // A short read marks the end of the file. An archive of exactly 2048 bytes takes two full
        // blocks and a third read that returns nothing.
        if (done < sizeof block) break;
    }
    in.close();
    out.Commit();
}

// Builds the readable front part of the package. The time is given as local time with its offset
// from UTC, so the moment stays clear on a machine in another time zone.
std::string CPubCaseExportTVX::FormatHeader(std::time_t when, int fileCount, const std::string& print) {
    std::tm local{};
    localtime_r(&when, &local);
    char date[64];
    std::strftime(date, sizeof date, "%H:%M:%S %Y/%m/%d %z", &local);
    std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<TVXInfo>\n  <Version>1.1</Version>\n";
    header += std::string("  <CreationDate>") + date + "</CreationDate>\n";
    header += "  <NumberOfFiles>" + std::to_string(fileCount) + "</NumberOfFiles>\n";
    header += "  <NumberOfScannedPages>0</NumberOfScannedPages>  <FingerPrint>" + print + "</FingerPrint>\n";
    header += "  <Note/>\n</TVXInfo>\n";
    return header;
}

// Returns the SHA-1 hash of the file as base-32 text. If the file cannot be opened or read, the
// result is an empty string and not an exception.
std::string CPubCaseExportTVX::FingerPrintOf(const std::string& path) {
    plat::fs::File file;
    if (file.open(path, plat::fs::Access::Read, plat::fs::Share::Read, plat::fs::Disposition::OpenExisting) !=
        0)
        return {};
    TZFC::LSha1 sha;
    char block[65536];
    while (true) {
        std::size_t done = 0;
        if (file.read(block, sizeof block, done) != 0) return {};
        // Only an empty read ends the loop, so a short block is hashed and followed by another
        // read.
        if (done == 0) break;
        sha.Update(block, done);
    }
    std::uint8_t digest[20];
    sha.Final(digest);
    TZFC::LIdent ident;
    ident.Assign(digest, sizeof digest);
    return ident.ToBase32();
}

// Pads the text with blanks, enciphers it and returns it as base-64, so the stored file holds
// plain characters. The padded length is not recorded, so a reader gets the added blanks back at
// the end of the text.
std::string CPubCaseExportTVX::EncipherEex(const std::string& content, const std::uint8_t key[8]) {
    std::size_t length = content.size() <= 16 ? 16 : content.size();
    // Blowfish works on blocks of 8 bytes, so the length is rounded up to a multiple of 8, with 16
    // as the minimum: 10 becomes 16, 17 becomes 24 and 24 stays 24.
    length = (length + 7) / 8 * 8;
    std::string buffer(length, ' ');
    std::memcpy(buffer.data(), content.data(), content.size());
    TZFC::LBlowfish cipher;
    // Checked before the key is set, because the cipher cannot be used without its tables.
    if (!cipher.IsValid()) ThrowCaseExportMemoryError("Blowfish tables", __FILE__, __LINE__);
    cipher.SetKey(key, 8);
    cipher.Encipher(buffer.data(), static_cast<int>(buffer.size()));
    return TZFC::ToBase64(buffer.data(), static_cast<int>(buffer.size()));
}
