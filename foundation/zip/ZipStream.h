#pragma once

class ZlibEngineEx;
struct ZipArchive;

// A read-only stream over the open entry of an archive. The engine and the archive belong
// to the caller; the caller opens the entry before reading and closes it afterwards.
class CZipStream {
public:
    CZipStream(ZlibEngineEx* engine, ZipArchive* archive) : m_pEngine(engine), m_pArchive(archive) {}

    // S_OK (0) with the bytes read in `read` (0 at the end); S_FALSE (1) with 0 bytes
    // without engine or archive; E_FAIL when the entry's data is damaged.
    long Read(void* buffer, unsigned long length, unsigned long* read);

private:
    ZlibEngineEx* m_pEngine;
    ZipArchive* m_pArchive;
};
