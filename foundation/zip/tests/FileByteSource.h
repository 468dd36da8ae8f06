#pragma once
#include <cstdio>

#include "foundation/zip/ZlibEngine.h"

namespace ziptest {

// A caller's byte source over an open C stream, as a program hands its own handle to the engine.
inline ZipByteSource fileByteSource(std::FILE* stream) {
    ZipByteSource source;
    source.handle = stream;
    source.read = [](void* buffer, unsigned size, unsigned count, void* handle) {
        return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<std::FILE*>(handle)));
    };
    source.seek = [](void* handle, long offset, int origin) {
        return std::fseek(static_cast<std::FILE*>(handle), offset, origin);
    };
    source.tell = [](void* handle) { return std::ftell(static_cast<std::FILE*>(handle)); };
    return source;
}

}  // namespace ziptest
