#pragma once
#include <memory>

#include "transcript/container/DecompressionEngine.h"

// Encoder of the bare lh5 bit stream read by CDecompressionEngine. It never gives up on data
// that does not compress: the coded stream can be longer than the input.
class CCompressionEngine {
public:
    CCompressionEngine();
    ~CCompressionEngine();

    // Encodes everything `read` delivers. False when `write` did not accept every byte offered
    // or the working memory could not be allocated.
    bool Encode(const LzhReadFn& read, const LzhWriteFn& write);

private:
    // The encoder's working arrays (about 90 KB), made by the first Encode and kept for the
    // next ones, so that an engine coding many small items allocates them once.
    struct Work;
    std::unique_ptr<Work> m_work;
};
