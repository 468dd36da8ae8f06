#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Couples the LZH engines to memory blocks, for packed blobs and other in-memory data.
class CLumpMemoryCoder {
public:
    // Compress form: codes the caller's block into an owned output whose capacity is
    // 1.1 times the input size (rounded down).
    CLumpMemoryCoder(const std::uint8_t* input, std::size_t inputSize);
    // Decompress form: the caller fills InputBlock() (codedSize bytes); the decoded bytes go to
    // the caller's block of uncompressedSize bytes.
    CLumpMemoryCoder(std::size_t codedSize, std::uint8_t* output, std::size_t uncompressedSize);

    // The coded size, or 0 when the coded form does not fit the output capacity.
    std::size_t Compress();
    // The number of bytes produced, or 0 when the coded data is damaged.
    std::size_t Decompress();

    std::uint8_t* InputBlock() { return m_input; }
    const std::uint8_t* OutputBlock() const { return m_output; }

private:
    int ReadInput(unsigned char* buffer, int count);
    int WriteOutput(const unsigned char* buffer, int count);

    std::vector<std::uint8_t> m_ownedInput;
    std::vector<std::uint8_t> m_ownedOutput;
    std::uint8_t* m_input = nullptr;
    std::size_t m_inputSize = 0;
    std::uint8_t* m_output = nullptr;
    std::size_t m_outputCapacity = 0;
    std::size_t m_inputPos = 0;
    std::size_t m_outputPos = 0;
};
