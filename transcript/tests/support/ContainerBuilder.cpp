/*
 * Builds transcript container files in memory for tests, from page texts down to the checksum, and
 * offers helpers to inspect, alter and finish them. Pages become items of a spec, and
 * buildContainer lays these out as an optional executable stub, a body and a trailer. The body
 * starts with two words, the offsets of the directory and of the auxiliary data, followed by the
 * packed items and the directory; offsets inside it count from the body, not from the file. The
 * trailer ends with the checksum and the stub size, from which layoutOf finds its way back.
 */
#include "transcript/tests/support/ContainerBuilder.h"

#include <zlib.h>

#include <fstream>
#include <memory>

#include "foundation/crypto/BlowfishClient.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/tests/support/LzhStreams.h"

namespace txtest {

namespace {

// Follows the password block of an enciphered file; a plain file has 0 as its trailer word
// instead.
constexpr std::uint32_t kMarker = 0xE79A45C9u;

void put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

void patch32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

std::uint32_t get32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]))
             << (8 * i);
    return v;
}

std::uint32_t crcOf(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The filler needs seven characters, the largest gap: a size of 13 takes three, a multiple of 8
// takes none.
void padTo8(std::string& body, const std::string& filler) {
    if (body.size() % 8 != 0) body += filler.substr(0, 8 - body.size() % 8);
}

// Each eight bytes are two little-endian words, enciphered in place. A shorter rest would stay
// plain, so callers bring the data to a multiple of 8 first.
template <typename Cipher>
void encipherBlocks(std::string& bytes, Cipher&& encipher) {
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        std::uint32_t left = get32(bytes, i);
        std::uint32_t right = get32(bytes, i + 4);
        encipher(left, right);
        patch32(bytes, i, left);
        patch32(bytes, i + 4, right);
    }
}

}  // namespace

std::string buildContainer(const ContainerSpec& spec) {
    const bool enciphered = !spec.password.empty();
    // Room for the two header words, filled in once the offsets are known. Items therefore start
    // at 8 or later, which leaves offset 0 free to mean an item without data.
    std::string body(8, '\0');
    std::vector<std::uint32_t> offsets;
    for (const ContainerItem& item : spec.items) {
        if (item.data.empty()) {
            offsets.push_back(0);
            continue;
        }
        offsets.push_back(static_cast<std::uint32_t>(body.size()));
        put32(body, static_cast<std::uint32_t>(item.data.size()));
        const std::vector<std::uint8_t> coded = lzhEncode(item.data);
        body.append(coded.begin(), coded.end());
    }
    // Count, then the offsets, then the ids: 4 + 8 + 8 = 20 bytes for two items.
    const auto dir = static_cast<std::uint32_t>(body.size());
    put32(body, static_cast<std::uint32_t>(spec.items.size()));
    for (std::uint32_t offset : offsets) put32(body, offset);
    for (const ContainerItem& item : spec.items) put32(body, item.id);
    padTo8(body, enciphered ? "XXXXXXX" : "blahbla");
    std::uint32_t aux = 0;
    if (spec.auxData) {
        aux = static_cast<std::uint32_t>(body.size());
        body.append(spec.auxData->begin(), spec.auxData->end());
        if (enciphered) padTo8(body, "XXXXXXX");
    }
    // Must come before enciphering, since the header words are part of the enciphered body.
    patch32(body, 0, dir);
    patch32(body, 4, aux);

    std::string file = spec.executableStub;
    if (enciphered) {
        CBlowfishClient cipher;
        cipher.Initialize(spec.password.c_str());
        encipherBlocks(body, [&](std::uint32_t& l, std::uint32_t& r) { cipher.Encipher(l, r); });
        file += body;
        // The password itself, cut or zero-filled to 16 bytes and enciphered under the full
        // password.
        std::string block = spec.password.substr(0, 16);
        block.resize(16, '\0');
        CBlowfishClient::StaticInitialize(spec.password.c_str());
        encipherBlocks(block,
                       [](std::uint32_t& l, std::uint32_t& r) { CBlowfishClient::StaticEncipher(l, r); });
        file += block;
        put32(file, kMarker);
    } else {
        file += body;
        put32(file, 0);
    }
    // The checksum is worked out before its own bytes are added, so it covers the stub, the body
    // and the trailer so far, but not the stub size that follows.
    put32(file, crcOf(file));
    put32(file, static_cast<std::uint32_t>(spec.executableStub.size()));
    return file;
}

std::string buildTranscript(const std::vector<PageRecord>& pages, std::uint32_t firstPageNumber,
                            const std::string& password) {
    ContainerSpec spec;
    spec.password = password;
    std::uint32_t number = firstPageNumber;
    for (const PageRecord& page : pages) spec.items.push_back({number++, serializePage(page)});
    return buildContainer(spec);
}

std::string buildOneLinePages(const std::vector<std::string>& lineTexts,
                              const std::vector<std::uint8_t>& auxData) {
    ContainerSpec spec;
    std::uint32_t number = 1;
    for (const std::string& text : lineTexts) {
        PageRecord page;
        page.lines = {{1, text, ""}};
        spec.items.push_back({number++, serializePage(page)});
    }
    // Set even for an empty vector, so the header then holds the offset of the body's end, not 0.
    spec.auxData = auxData;
    return buildContainer(spec);
}

std::string peStub() {
    std::string stub(128, '\0');
    stub[0] = 'M';
    stub[1] = 'Z';
    stub[24] = 0x40;  // relocation table at 64: a new-style executable
    stub[60] = 0x40;  // header at 64
    stub.replace(64, 4, std::string("PE\0\0", 4));
    return stub;
}

std::string neStub(const std::string& moduleName) {
    std::string stub(192, '\0');
    stub[0] = 'M';
    stub[1] = 'Z';
    stub[24] = 0x40;
    stub[60] = 0x40;
    stub[64] = 'N';
    stub[65] = 'E';
    stub[64 + 38] = 0x40;  // resident-name table 64 bytes after the header
    // Length byte at 128, name from 129; up to 63 characters fit into the 192 bytes.
    stub[128] = static_cast<char>(moduleName.size());
    stub.replace(129, moduleName.size(), moduleName);
    return stub;
}

// Works only on a file built without a password, whose header and directory are in plain form.
ContainerLayout layoutOf(const std::string& file) {
    ContainerLayout layout;
    layout.base = get32(file, file.size() - 4);
    layout.dirOffset = get32(file, layout.base);
    layout.auxOffset = get32(file, layout.base + 4u);
    const std::uint32_t count = get32(file, std::size_t{layout.base} + layout.dirOffset);
    for (std::uint32_t i = 0; i < count; ++i)
        layout.itemOffsets.push_back(get32(file, std::size_t{layout.base} + layout.dirOffset + 4 + 4 * i));
    return layout;
}

// Call after altering bytes of a built file. The last eight bytes are the checksum and the stub
// size, so the sum is taken over what comes before them.
void refreshCrc(std::string& file) {
    patch32(file, file.size() - 8, crcOf(file.substr(0, file.size() - 8)));
}

// Returns 0 when the file does not open and 1 otherwise; the result of reading the data itself is
// not passed on.
int readAuxData(const char* path, const char* password, CThemeManager& themes, CTXAuxData& aux) {
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(path, password);
    if (file == nullptr) return 0;
    std::uint16_t mark = 0;
    file->ReadAuxData(themes, aux, mark);
    sessions.CloseSession(file);
    return 1;
}

std::string writeTwoLineTranscript(const std::filesystem::path& dir, const std::string& name,
                                   CThemeManager& themes, CTXAuxData& aux, const std::string& themeName,
                                   const std::string& themeGuid) {
    const std::filesystem::path body = dir / (name + ".body");
    {
        // The inner scope closes the stream, so the body is written out before FinalizeTranscript
        // is given its path.
        std::ofstream out(body, std::ios::binary);
        out << buildOneLinePages({"Q. Where were you?", "A. At home."}, {});
    }
    aux.m_strTxTitle = name;
    std::unique_ptr<CThemeVX> own;
    if (!themeName.empty()) {
        own = CThemeManager::CreateTheme(themeName.c_str(), themeGuid.c_str());
        aux.SetTheme(own.get());
        aux.SetThemeIdentity(themeName, themeGuid);
    }
    CRawTXFile raw(themes);
    const std::filesystem::path ptx = dir / (name + ".ptx");
    SFinalizeOptions options;
    options.keepTheme = true;
    const bool finished = raw.FinalizeTranscript(body.string().c_str(), ptx.string().c_str(), options, aux);
    // The interim file is removed whether or not finishing worked, and the error code keeps a
    // failed removal from throwing.
    std::error_code ignored;
    std::filesystem::remove(body, ignored);
    return finished ? ptx.string() : std::string();
}

}  // namespace txtest
