/*
 * Builds a finished transcript container from a body file and an aux-data record, and can copy an
 * existing transcript with a changed record. FinalizeTranscript opens m_output, lets AppendBody
 * fill it and compute the CRC, puts that CRC in the record, writes the aux data, closes the output
 * and has the header appended by path. RewriteAuxData copies a source's items into a temporary
 * body file and then goes through the same finaliser. m_output is set only while
 * FinalizeTranscript runs, so AppendBody fails when called outside it.
 */
#include "transcript/auxdata/RawTXFile.h"

#include <cctype>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/files/StdFolders.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "foundation/files/XFileSys.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/FileSystem.h"
#include "platform/sys/Guid.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/EncryptFile.h"
#include "transcript/auxdata/ExeDataFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/Crc32.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptFileChecks.h"

namespace {

// The body is copied and read back for its CRC in pieces of this size.
constexpr int kCopyPiece = 64 * 1024;
// Seven characters are enough: the filler is 8 minus a remainder of 1 to 7.
constexpr const char* kBodyFiller = "blahbla";

// A null path gives empty quotes, because a std::string must not be built from null.
std::string Quoted(const char* path) {
    return std::string(" \"") + (path ? path : "") + "\"";
}

// Puts the value together low byte first, whatever the byte order of the machine. A short read
// leaves `value` as it was.
bool ReadU32(XFile& file, std::uint32_t& value) {
    std::uint8_t bytes[4];
    if (file.Read(bytes, 4) != 4) return false;
    value = std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
            (std::uint32_t{bytes[3]} << 24);
    return true;
}

// The inverse of ReadU32: 0x01020304 is stored as 04 03 02 01.
bool WriteU32(XFile& file, std::uint32_t value) {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return file.Write(bytes, 4);
}

// Removes a temporary file when the rewrite is done with it.
struct STempFileGuard {
    // Empty means there is nothing to remove.
    std::string path;
    ~STempFileGuard() {
        if (!path.empty()) plat::fs::removeFile(path);
    }
};

}  // namespace

CRawTXFile::CRawTXFile(CThemeManager& themes) : m_themes(themes) {}

CRawTXFile::~CRawTXFile() = default;

bool CRawTXFile::FinalizeTranscript(const char* bodyPath, const char* finalPath,
                                    const SFinalizeOptions& options, CTXAuxData& aux) {
    // Passwords are kept upper-cased and at most 16 characters long: the password block stores
    // no more, and the key must be the text that the block gives back.
    std::string& password = aux.m_header.m_strPassword;
    if (password.size() > CTXHeader::kPasswordRoom) password.resize(CTXHeader::kPasswordRoom);
    for (char& c : password) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    const bool encipher = aux.m_header.m_bEncrypted != 0;
    if (encipher) {
        auto cipherFile = std::make_shared<CEncryptFile>();
        cipherFile->SetKey(password.c_str());
        // Held as an XFile, so the body and the aux data go through the same calls whether or not
        // they are enciphered.
        m_output = cipherFile;
    } else {
        m_output = std::make_shared<XFile>();
    }
    // Read access is needed too: AppendBody reads the stored body back for its CRC.
    if (!m_output->Open(finalPath, XFILE_CREATE | XFILE_READWRITE | XFILE_SHARE_EXCLUSIVE)) {
        VXLogPPError(
            KVO_LOG_LOCATION(std::string("Unable to create final transcript file:") + Quoted(finalPath))
                .c_str());
        m_output.reset();
        return false;
    }

    VXLogPPInfo((std::string("About to append body data ") + finalPath).c_str());
    std::uint32_t baseOffset = 0;
    std::uint32_t bodyCrc = 0;
    if (!AppendBody(bodyPath, false, baseOffset, encipher, bodyCrc)) {
        VXLogPPError(KVO_LOG_LOCATION("Failed to append body data.").c_str());
        m_output.reset();
        return false;
    }
    aux.m_dwBodyCrc = bodyCrc;

    if (options.newIdentity) aux.m_guidTx = plat::sys::newGuid();
    // Null here means that the record keeps the theme it has. The current theme is only the
    // fallback for a record without one, and an offered theme replaces either unless keepTheme is
    // set.
    CThemeVX* theme = nullptr;
    if (!aux.GetTheme()) theme = m_themes.GetCurrentTheme();
    if (options.offeredTheme && !options.keepTheme) theme = options.offeredTheme;
    if (theme) {
        aux.SetTheme(theme);
        aux.SetThemeIdentity(theme->GetName(), theme->GetGUID());
    }

    VXLogPPInfo("About to append aux data");
    SAuxWriteOptions writeOptions;
    writeOptions.writerMark = options.writerMark;
    writeOptions.applyTheme = options.applyTheme;
    const bool auxWritten = WriteAuxDataStream(*m_output, aux, m_themes, writeOptions);
    // Closing pads and enciphers the last block of an enciphered item.
    const bool closed = m_output->Close();
    m_output.reset();
    // Checked only after Close, so that the output is closed and released when writing failed as
    // well.
    if (!auxWritten || !closed) {
        VXLogPPError(KVO_LOG_LOCATION(std::string("Failed to append auxdata to final transcript file:") +
                                      Quoted(finalPath))
                         .c_str());
        return false;
    }

    VXLogPPInfo("About to append header");
    // Works by path, so the output, opened for exclusive use, has to be closed first.
    if (!CExeDataFile::AppendHeader(finalPath, baseOffset, aux.m_header)) {
        VXLogPPError(KVO_LOG_LOCATION(std::string("Failed to append header to final transcript file:") +
                                      Quoted(finalPath))
                         .c_str());
        return false;
    }
    return true;
}

// Copies the first word, writes the aux offset in place of the second, copies the rest unchanged
// and then reads the result back. The output must stand where the body is to begin.
bool CRawTXFile::AppendBody(const char* bodyPath, bool keepAuxOffset, std::uint32_t& baseOffset,
                            bool encipher, std::uint32_t& bodyCrc) {
    if (!m_output) return false;
    XFile body;
    if (!body.Open(bodyPath, XFILE_SHARE_DENYWRITE)) return false;
    XFile& out = *m_output;
    baseOffset = static_cast<std::uint32_t>(out.GetPosition());

    const long bodyLength = body.GetLength();
    std::uint32_t directory = 0;
    std::uint32_t auxOffset = 0;
    // Two words of 4 bytes lead the body, so a shorter file is refused, as is a first word of 0;
    // in both cases nothing has been written yet.
    if (bodyLength < 8 || !ReadU32(body, directory) || directory == 0 || !WriteU32(out, directory) ||
        !ReadU32(body, auxOffset))
        return false;
    // The aux-data item follows the body padded to a multiple of 8.
    if (!keepAuxOffset) auxOffset = static_cast<std::uint32_t>((bodyLength + 7) & ~7L);
    if (!WriteU32(out, auxOffset)) return false;

    std::vector<std::uint8_t> buffer(kCopyPiece);
    std::uint8_t* const piece = buffer.data();
    for (;;) {
        const int got = body.Read(piece, kCopyPiece);
        if (got < 0) return false;
        if (got == 0) break;
        if (!out.Write(piece, got)) return false;
    }
    // Fills a plain body up to the offset computed above: 100 bytes get 4 filler bytes and the
    // offset 104, while 104 bytes get none. An enciphered output gets no filler here.
    if (!encipher && bodyLength % 8 != 0 && !out.Write(kBodyFiller, static_cast<int>(8 - bodyLength % 8)))
        return false;
    if (!out.Flush()) return false;

    // The body CRC covers the bytes as stored, enciphered or not.
    if (out.Seek(static_cast<long>(baseOffset), 0) < 0) return false;
    std::uint32_t crc = Crc32Init();
    // Reading until nothing is left takes in the filler as well as the body.
    for (;;) {
        const int got = out.Read(piece, kCopyPiece);
        if (got < 0) return false;
        if (got == 0) break;
        crc = Crc32Update(crc, static_cast<std::size_t>(got), piece);
    }
    bodyCrc = Crc32Final(crc);
    return true;
}

bool CRawTXFile::AddSampleSheets(CTXAuxData& aux) {
    const std::string folder = GetCommonAppDataFolder();
    // The names are joined on without a separator, so the folder text must end with one.
    const std::string errata = folder + "Errata Sheets\\Sample Errata Sheet.rtf";
    const std::string witness = folder + "Witness Certificate\\SampleWitnessCertificate.rtf";
    const CThemeVX* theme = aux.GetTheme();
    // Each sheet is tested by itself, and a record without a theme gets both. The results of the
    // loads do not change the return value.
    if (!theme || !theme->m_bHasErrataSheet) aux.LoadErrataSheetRTF(errata.c_str());
    if (!theme || !theme->m_bHasWitnessCertificate) aux.LoadWitnessCertificateRTF(witness.c_str());
    return true;
}

// The target is created only in the last step, so a failure before that leaves it untouched.
// `password` serves for the source alone: whether the copy is enciphered, and with which key,
// comes from the record's header.
bool CRawTXFile::RewriteAuxData(const char* source, const char* password, const char* target, CTXAuxData& aux,
                                const SRewriteOptions& options) {
    const bool hasPassword = password && *password;
    if (IsEncryptedTranscriptFile(source) && !CheckTranscriptPassword(source, password ? password : "")) {
        // The message names the transcript only: a password is never shown or logged.
        const std::string message =
            std::string("The password is not valid for the transcript \"") + (source ? source : "") + "\"";
        XErrSetError("INVALIDPWD", message.c_str());
        return false;
    }
    CTXFile sourceFile(256);
    if (!sourceFile.Open(source, password)) {
        XErrSetError("NOOPENSOURCE", "Could not open source transcript file.");
        return false;
    }

    // Declared before the writer and so destroyed after it: on an early return the writer goes
    // first, then the file is removed.
    STempFileGuard body;
    if (!MakeTempFileName("~etx", body.path)) return false;
    if (options.readSourceAuxData) {
        std::uint16_t mark = 0;
        if (CAuxDataReader(sourceFile, m_themes).ReadAuxData(aux, mark, SAuxReadOptions{}) != 1) return false;
    }
    // A record that was not read whole is never written back: the groups it lacks would be lost.
    if (aux.m_bReadInPart) {
        VXLogPPErrorF("The aux data of %s was read only in part; the transcript is not rewritten", source);
        return false;
    }
    if (hasPassword) VXLogPPWarn("This is an abnormal situation which may cause problems.");
    // Must run before FinalizeTranscript overwrites the body CRC. Earlier 5 and current 9 give 9;
    // earlier 5 and current 0 keep 5.
    if (aux.m_dwEarlierBodyCrc == 0 || aux.m_dwBodyCrc != 0) aux.m_dwEarlierBodyCrc = aux.m_dwBodyCrc;
    if (options.finalCopy && aux.GetTheme()) {
        const CThemeVX* theme = aux.GetTheme();
        if (!theme->m_bHasErrataSheet || !theme->m_bHasWitnessCertificate) AddSampleSheets(aux);
    }

    CTXWriteFile writer;
    if (!writer.Create(body.path.c_str())) return false;
    for (std::uint32_t i = 0; i < sourceFile.GetItemCount(); ++i) {
        std::optional<std::vector<std::uint8_t>> item;
        std::uint32_t id = 0;
        if (!sourceFile.ReadItem(i, item, id)) return false;
        // An item without data is still written, with its id and size 0, so the copy keeps the
        // source's count and order. The qualified name takes the base class's WriteLump, whatever
        // CTXWriteFile declares under that name.
        const bool written = item ? writer.CIndexLumpWriteFile::WriteLump(id, item->data(), item->size())
                                  : writer.CIndexLumpWriteFile::WriteLump(id, nullptr, 0);
        if (!written) return false;
    }
    sourceFile.Close();
    // The writer has to let go of the file before AppendBody opens it with writing denied to
    // others.
    if (!writer.Close()) return false;
    SFinalizeOptions finalize;
    finalize.keepTheme = true;
    // The copy keeps the mark the record carries (read from the source, or set by the caller).
    finalize.writerMark = aux.m_bWriterMark;
    return FinalizeTranscript(body.path.c_str(), target, finalize, aux);
}
