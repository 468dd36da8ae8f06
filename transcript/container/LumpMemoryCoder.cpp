/*
 * Runs the LZH encoder or decoder over memory, with ReadInput and WriteOutput as the engine's
 * callbacks. Compress borrows its input and owns its output; Decompress owns the coded input and
 * fills the caller's buffer, so borrowed memory must outlive the call.
 */
#include "transcript/container/LumpMemoryCoder.h"

#include <algorithm>
#include <cstring>

#include "transcript/container/CompressionEngine.h"
#include "transcript/container/DecompressionEngine.h"

// Leaves a tenth of headroom for coded output: 1000 input bytes get a capacity of 1100.
CLumpMemoryCoder::CLumpMemoryCoder(const std::uint8_t* input, std::size_t inputSize)
    : m_ownedOutput(inputSize + inputSize / 10),
      m_input(const_cast<std::uint8_t*>(input)),
      m_inputSize(inputSize) {
    m_output = m_ownedOutput.data();
    m_outputCapacity = m_ownedOutput.size();
}

CLumpMemoryCoder::CLumpMemoryCoder(std::size_t codedSize, std::uint8_t* output, std::size_t uncompressedSize)
    : m_ownedInput(codedSize), m_inputSize(codedSize), m_output(output), m_outputCapacity(uncompressedSize) {
    m_input = m_ownedInput.data();
}

// Hands out what is left, then 0 as the end of input: with 10 bytes left, a request for 1024
// yields 10.
int CLumpMemoryCoder::ReadInput(unsigned char* buffer, int count) {
    const std::size_t n = std::min(m_inputSize - m_inputPos, static_cast<std::size_t>(count));
    if (n != 0) std::memcpy(buffer, m_input + m_inputPos, n);
    m_inputPos += n;
    return static_cast<int>(n);
}

// A full buffer shortens the accepted count, so m_outputPos never passes the capacity.
int CLumpMemoryCoder::WriteOutput(const unsigned char* buffer, int count) {
    const std::size_t n = std::min(m_outputCapacity - m_outputPos, static_cast<std::size_t>(count));
    if (n != 0) std::memcpy(m_output + m_outputPos, buffer, n);
    m_outputPos += n;
    return static_cast<int>(n);
}

std::size_t CLumpMemoryCoder::Compress() {
    // Rewinding both positions lets a repeated call start afresh.
    m_inputPos = m_outputPos = 0;
    CCompressionEngine engine;
    const bool ok = engine.Encode([this](unsigned char* b, int n) { return ReadInput(b, n); },
                                  [this](const unsigned char* b, int n) { return WriteOutput(b, n); });
    return ok ? m_outputPos : 0;
}

std::size_t CLumpMemoryCoder::Decompress() {
    m_inputPos = m_outputPos = 0;
    // Decode takes a 32-bit size; the cast below would turn 2^32 + 5 into 5.
    if (m_outputCapacity > UINT32_MAX) return 0;
    CDecompressionEngine engine;
    const bool ok = engine.Decode(
        static_cast<std::uint32_t>(m_outputCapacity),
        [this](unsigned char* b, int n) { return ReadInput(b, n); },
        [this](const unsigned char* b, int n) { return WriteOutput(b, n); });
    return ok ? m_outputPos : 0;
}
