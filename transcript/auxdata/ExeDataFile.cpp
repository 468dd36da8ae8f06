#include "transcript/auxdata/ExeDataFile.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "devkit/VXLogger.h"
#include "foundation/crypto/BlowfishClient.h"
#include "foundation/text/LogLocation.h"
#include "foundation/files/XFile.h"
#include "transcript/container/Crc32.h"
#include "transcript/container/IndexLumpFile.h"
#include "transcript/auxdata/TXAuxData.h"

namespace {

constexpr int kOpenAttempts = 5;
constexpr auto kOpenRetryDelay = std::chrono::milliseconds(20);

bool WriteU32(XFile& file, std::uint32_t value) {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return file.Write(bytes, 4);
}

std::uint32_t Le32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
           (std::uint32_t{bytes[3]} << 24);
}

}  // namespace

bool CExeDataFile::AppendHeader(const char* finalPath, std::uint32_t baseOffset, const CTXHeader& header) {
    XFile file;
    bool opened = false;
    for (int attempt = 0; attempt < kOpenAttempts && !opened; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kOpenRetryDelay);
        opened = file.Open(finalPath, XFILE_READWRITE | XFILE_SHARE_EXCLUSIVE);
    }
    if (!opened) {
        VXLogPPError(KVO_LOG_LOCATION("Unable to open transcript file").c_str());
        return false;
    }
    if (file.Seek(0, 2) < 0) return false;

    std::uint32_t marker = 0;
    if (header.m_bEncrypted) {
        // The block holds the password cut to 16 characters, zero-padded, enciphered with the
        // process-wide context keyed with the password.
        CBlowfishClient::StaticInitialize(header.m_strPassword.c_str());
        std::uint8_t block[17] = {};
        std::memcpy(block, header.m_strPassword.data(),
                    std::min<std::size_t>(header.m_strPassword.size(), 16));
        std::uint8_t out[16];
        for (int i = 0; i < 16; i += 8) {
            std::uint32_t left = Le32(block + i);
            std::uint32_t right = Le32(block + i + 4);
            CBlowfishClient::StaticEncipher(left, right);
            for (int k = 0; k < 4; ++k) {
                out[i + k] = static_cast<std::uint8_t>(left >> (8 * k));
                out[i + 4 + k] = static_cast<std::uint8_t>(right >> (8 * k));
            }
        }
        if (!file.Write(out, 16)) return false;
        marker = kTranscriptCipherMarker;
    }
    if (!WriteU32(file, marker) || file.Seek(0, 0) != 0) return false;

    // A read error while summing makes the trailer unwritable: a wrong CRC would brand a good
    // file as damaged.
    std::uint32_t crc = Crc32Init();
    std::uint8_t buffer[8192];
    for (;;) {
        const int got = file.Read(buffer, sizeof buffer);
        if (got < 0) {
            VXLogPPErrorF("Failed to read transcript file %s for its checksum", finalPath);
            return false;
        }
        if (got == 0) break;
        crc = Crc32Update(crc, static_cast<std::size_t>(got), buffer);
    }
    return WriteU32(file, Crc32Final(crc)) && WriteU32(file, baseOffset) && file.Close();
}
