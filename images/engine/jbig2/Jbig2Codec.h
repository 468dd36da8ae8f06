#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The JBIG2 codec wrapper: a compressor and a decompressor that drive the codec, and the
// sources and destinations through which pixels and bytes flow. Every codec failure raises a
// CVXException* with the text "JBIG2 <operation> error[ <code>]<action>[<property>]." (type 0).
namespace JBIG2 {

class CDocumentHandle;

// Pixels to compress: packed 1-bit lines.
class CCompressorSource {
public:
    virtual ~CCompressorSource() = default;
    // Raises the error for anything but a 1-bit, two-colour, min-is-white or min-is-black image.
    virtual void Validate();
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetLineBytes() = 0;  // bytes of one packed line
    virtual int GetDotsPerMeterX() = 0;
    virtual int GetDotsPerMeterY() = 0;
    virtual int GetBPP() = 0;
    virtual int GetColorsUsed() = 0;
    // 0 min-is-white, 1 min-is-black, above 1 anything else.
    virtual int GetColorType() = 0;
    // The packed line `line` from the top.
    virtual void ReadLine(void* buffer, int size, int line) = 0;
};

// Bytes produced, each block at its offset from the start.
class CCompressorDestination {
public:
    virtual ~CCompressorDestination() = default;
    virtual std::size_t Write(const void* data, long offset, std::size_t size) = 0;
};

// Bytes to decode, read at an offset from the start.
class CDecompressorSource {
public:
    virtual ~CDecompressorSource() = default;
    virtual std::size_t Read(void* buffer, long offset, std::size_t size) = 0;
};

// Pixels decoded: the page is announced, then its lines come from the top.
class CDecompressorDestination {
public:
    virtual ~CDecompressorDestination() = default;
    virtual void StartPage(const CDocumentHandle& document) = 0;
    // length counts the bits of the packed line.
    virtual void WriteLine(const void* data, int line, unsigned length, int extra) = 0;
};

// The codec as the wrapper uses it: every operation answers 0 for success or the codec's code.
using ReadCallback = std::function<std::size_t(void* buffer, long offset, std::size_t size)>;
using LineCallback = std::function<int(const void* data, int line, unsigned length, int extra)>;
using ExportCallback = std::function<std::size_t(const void* data, long offset, std::size_t size)>;
using MessageCallback = std::function<void(const char* text, int level)>;

class ICodecDocument {
public:
    virtual ~ICodecDocument() = default;
    virtual int SetPage(int page) = 0;
    virtual int GetProperty(int property, long& value) = 0;
    virtual int DecompressPage(const LineCallback& lines) = 0;
    virtual int Export(const ExportCallback& write, int option) = 0;
};

class ICodecCompression {
public:
    virtual ~ICodecCompression() = default;
    virtual int SetProperty(int property, long value) = 0;
    virtual int CompressLine(const std::uint8_t* line) = 0;
    // The finished document.
    virtual int End(std::unique_ptr<ICodecDocument>& document) = 0;
};

class ICodec {
public:
    virtual ~ICodec() = default;
    virtual int DocumentStart(const ReadCallback& read, const MessageCallback& messages,
                              std::unique_ptr<ICodecDocument>& out) = 0;
    virtual int CompressStart(const MessageCallback& messages, std::unique_ptr<ICodecCompression>& out) = 0;
};

// The program's codec: plat::jbig2 under the limits below.
ICodec& DefaultCodec();

// The largest page decoded, in pixels, the decoder's memory ceiling and the symbols a page's
// symbol dictionaries may declare, from the image settings ("Jbig2PixelCeiling",
// "Jbig2MemoryCeilingMB", "Jbig2SymbolCeiling"); read by the plug-in's start.
std::uint64_t PagePixelCeiling();
void ReadCodecLimits();
// Sets both ceilings (a 0 keeps one), as a fuzzer does to keep each input small.
void SetCodecLimits(std::uint64_t pagePixels, std::size_t memoryBytes);

// Raises the wrapper's error: the code is left out when 0, the property may be empty.
[[noreturn]] void RaiseError(const char* operation, int code, const char* action, const char* property = "");

// The debug trace of a codec message: its tag by level, ": ", the text and a line feed.
std::string FormatMessage(const char* text, int level);

// One codec document opened for decompression; ended when the handle goes.
class CDocumentHandle {
public:
    explicit CDocumentHandle(ICodec& codec = DefaultCodec()) : m_codec(codec) {}
    ~CDocumentHandle() { End(); }
    CDocumentHandle(const CDocumentHandle&) = delete;
    CDocumentHandle& operator=(const CDocumentHandle&) = delete;

    void Start(CDecompressorSource& source);
    void DecompressPage(int page, CDecompressorDestination& destination);
    void End() { m_document.reset(); }
    // The codec's answer; the caller raises its own error text.
    int GetProperty(int property, long& value) const;
    bool IsOpen() const { return m_document != nullptr; }

private:
    ICodec& m_codec;
    std::unique_ptr<ICodecDocument> m_document;
};

class CCompressor {
public:
    explicit CCompressor(ICodec& codec = DefaultCodec()) : m_codec(codec) {}
    virtual ~CCompressor();
    virtual void Compress(CCompressorSource& source, CCompressorDestination& destination);
    virtual void SetProperties(CCompressorSource& source);
    virtual void CompressLines(CCompressorSource& source);
    // Ends a compression still open after a failure.
    void EndCompression() { m_compression.reset(); }
    bool IsCompressing() const { return m_compression != nullptr; }

    int m_nGenericDecoder = 20;
    int m_nGenericTemplate = 0;
    int m_nSymbolMatching = 1;
    int m_nSymbolTemplate = 0;
    int m_nSymbolMatchingQuality = 5;
    int m_nEncodingMode = 0;
    int m_nExportOption = 10;

private:
    void SetProperty(int property, long value, const char* name);

    ICodec& m_codec;
    std::unique_ptr<ICodecCompression> m_compression;
};

class CDecompressor {
public:
    explicit CDecompressor(ICodec& codec = DefaultCodec()) : m_codec(codec) {}
    virtual ~CDecompressor() = default;
    virtual void Decompress(CDecompressorSource& source, int page, CDecompressorDestination& destination);

private:
    ICodec& m_codec;
};

}  // namespace JBIG2
