/*
 * Drives a JBIG2 codec in both directions and adapts the platform's decoder and encoder to the
 * interfaces it is driven through. To decompress, a document is started over a source, a page is
 * chosen, the destination is told of it and then receives the lines. To compress, the source is
 * validated, properties go to the codec, lines follow from the top, and the finished document is
 * exported to the destination. The driving classes turn a failing step into a raised error,
 * whereas the adapters answer with codes. The decoding limits are shared state, handed over at
 * each document start.
 */
#include "images/engine/jbig2/Jbig2Codec.h"

#include <algorithm>
#include <vector>

#include "devkit/VXException.h"
#include "foundation/settings/KvoSettings.h"
#include "images/engine/EngineLog.h"
#include "platform/jbig2/Jbig2.h"

namespace JBIG2 {
namespace {

plat::jbig2::Limits s_limits;

// The codec's messages become debug traces only: they never fail an operation.
MessageCallback traceMessages() {
    return [](const char* text, int level) {
        // Tested before formatting, so a null text never reaches FormatMessage and no string is
        // built while debug traces are off.
        if (!text || !*text || !TzImage::log::on(0)) return;
        TzImage::log::at(0, "JB2Common", __LINE__, "MessageCallback", FormatMessage(text, level));
    };
}

// Holds either a document being decoded or the bytes of a finished file, depending on the
// constructor. A call that belongs to the other kind answers kBadState.
class PlatDocument : public ICodecDocument {
public:
    explicit PlatDocument(std::unique_ptr<plat::jbig2::Document> document)
        : m_document(std::move(document)) {}
    // A finished compression: the file is already whole.
    explicit PlatDocument(std::string file) : m_file(std::move(file)) {}

    int SetPage(int page) override { return m_document ? m_document->SetPage(page) : plat::jbig2::kBadState; }
    int GetProperty(int property, long& value) override {
        return m_document ? m_document->GetProperty(property, value) : plat::jbig2::kBadState;
    }
    int DecompressPage(const LineCallback& lines) override {
        if (!m_document) return plat::jbig2::kBadState;
        // The length handed on counts the bits of the packed line, padding included, so a
        // destination copying length / 8 bytes takes the last partial byte too.
        return m_document->DecompressPage([&](const std::uint8_t* data, int line, unsigned width) {
            // Rounds the width up to whole bytes, in bits: a width of 10 gives 17 / 8 * 8 = 16, so
            // two bytes are copied where 10 / 8 would give one.
            lines(data, line, (width + 7) / 8 * 8, 0);
        });
    }
    // Hands over the whole file as one block at offset 0 and ignores the option. A destination
    // that takes fewer bytes than offered turns into kBadFile.
    int Export(const ExportCallback& write, int) override {
        if (m_document) return plat::jbig2::kBadState;
        return write(m_file.data(), 0, m_file.size()) == m_file.size() ? 0 : plat::jbig2::kBadFile;
    }

private:
    std::unique_ptr<plat::jbig2::Document> m_document;
    std::string m_file;
};

// Records every property; the symbol-matching ones are kept but the page is always written
// as one lossless generic region.
class PlatCompression : public ICodecCompression {
public:
    int SetProperty(int property, long value) override {
        // The number is the index into the 100 slots of m_properties, hence the range 0 to 99.
        if (property < 0 || property > 99) return plat::jbig2::kUnknownProperty;
        // CompressLine casts the page values to unsigned, where a negative one would turn into a
        // huge number.
        if (value < 0) return plat::jbig2::kBadArgument;
        m_properties[std::size_t(property)] = value;
        return 0;
    }
    int CompressLine(const std::uint8_t* line) override {
        // The page starts with the first line, once the properties are in; a property set later no
        // longer reaches StartPage. m_started is set after success, so a refused start is tried
        // again by the next call.
        if (!m_started) {
            const long width = m_properties[plat::jbig2::kPageWidth];
            const long height = m_properties[plat::jbig2::kPageHeight];
            if (width > 0xFFFFFFFFL || height > 0xFFFFFFFFL) return plat::jbig2::kBadArgument;
            if (int code = m_encoder.StartPage(std::uint32_t(width), std::uint32_t(height),
                                               std::uint32_t(m_properties[plat::jbig2::kPageXResolution]),
                                               std::uint32_t(m_properties[plat::jbig2::kPageYResolution])))
                return code;
            m_started = true;
        }
        return m_encoder.AddLine(line);
    }
    int End(std::unique_ptr<ICodecDocument>& document) override {
        // No line was accepted for a started page, as with an image of height 0, so there is
        // nothing to finish.
        if (!m_started) return plat::jbig2::kBadState;
        if (int code = m_encoder.EndPage()) return code;
        std::string file;
        if (int code = m_encoder.Finish(file)) return code;
        document = std::make_unique<PlatDocument>(std::move(file));
        return 0;
    }

private:
    plat::jbig2::Encoder m_encoder;
    std::vector<long> m_properties = std::vector<long>(100, 0);
    bool m_started = false;
};

class PlatCodec : public ICodec {
public:
    int DocumentStart(const ReadCallback& read, const MessageCallback& messages,
                      std::unique_ptr<ICodecDocument>& out) override {
        std::unique_ptr<plat::jbig2::Document> document;
        const int code = plat::jbig2::Document::Start(
            read,
            [messages](const std::string& text, int level) {
                // The callback is captured by value, so it does not depend on the caller's
                // reference staying valid.
                if (messages) messages(text.c_str(), level);
            },
            s_limits, document);
        if (code == 0) out = std::make_unique<PlatDocument>(std::move(document));
        return code;
    }
    int CompressStart(const MessageCallback&, std::unique_ptr<ICodecCompression>& out) override {
        out = std::make_unique<PlatCompression>();
        return 0;
    }
};

// The ceilings live with the image settings, so an administrator can move them.
class CodecLimitSettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "Settings\\Image"; }
};

}  // namespace

// One instance, built on the first call and shared by the handles, compressors and decompressors
// that name no other codec; they keep a reference to it.
ICodec& DefaultCodec() {
    static PlatCodec codec;
    return codec;
}

std::uint64_t PagePixelCeiling() {
    return s_limits.maxPagePixels;
}

void ReadCodecLimits() {
    const plat::jbig2::Limits defaults;
    CodecLimitSettings settings;
    std::uint32_t pixels = 0;
    settings.ReadDWord("Jbig2PixelCeiling", pixels, std::uint32_t(defaults.maxPagePixels));
    std::uint32_t megabytes = 0;
    settings.ReadDWord("Jbig2MemoryCeilingMB", megabytes, std::uint32_t(defaults.maxMemoryBytes >> 20));
    std::uint32_t symbols = 0;
    settings.ReadDWord("Jbig2SymbolCeiling", symbols, std::uint32_t(defaults.maxSymbolsPerPage));
    // A setting of 0 means the default, not a limit of nothing.
    s_limits.maxPagePixels = pixels ? pixels : defaults.maxPagePixels;
    // Widened before the shift, so that 4096 MB does not wrap in 32 bits where size_t is wider:
    // 256 becomes 268435456 bytes.
    s_limits.maxMemoryBytes = megabytes ? std::size_t(megabytes) << 20 : defaults.maxMemoryBytes;
    s_limits.maxSymbolsPerPage = symbols ? symbols : defaults.maxSymbolsPerPage;
}

// The symbol ceiling is left as it is, and a later ReadCodecLimits replaces both values set here.
void SetCodecLimits(std::uint64_t pagePixels, std::size_t memoryBytes) {
    if (pagePixels) s_limits.maxPagePixels = pagePixels;
    if (memoryBytes) s_limits.maxMemoryBytes = memoryBytes;
}

// The action brings its own leading space or full stop. Code 5 with " setting property" and "
// 'Page Width'" gives "JBIG2 Compress error 5 setting property 'Page Width'."
void RaiseError(const char* operation, int code, const char* action, const char* property) {
    const std::string number = code ? " " + std::to_string(code) : std::string();
    const std::string text =
        std::string("JBIG2 ") + operation + " error" + number + action + (property ? property : "") + ".";
    ThrowVXExceptionFn(0, text.c_str(), nullptr, "JB2Common", 41, false);
}

// Tags are padded to eight characters so the texts line up: level 11 with "x" gives "Warning : x"
// and a line feed. The text must not be null.
std::string FormatMessage(const char* text, int level) {
    const char* tag = level == 1    ? "Info    "
                      : level == 11 ? "Warning "
                      : level == 91 ? "Error   "
                                    : "Message ";
    return std::string(tag) + ": " + text + "\n";
}

void CCompressorSource::Validate() {
    if (GetBPP() != 1) RaiseError("Compress", 0, ". Only bitonal images are supported");
    if (GetColorsUsed() > 2 || GetColorType() > 1) RaiseError("Compress", 0, " unsupported colourspace");
}

void CDocumentHandle::Start(CDecompressorSource& source) {
    // A handle can be started again; the earlier document is dropped first.
    End();
    // The read callback refers to the source, which must therefore outlive any reading by the
    // document.
    const int code = m_codec.DocumentStart(
        [&source](void* buffer, long offset, std::size_t size) { return source.Read(buffer, offset, size); },
        traceMessages(), m_document);
    // Success without a document counts as a failure too. The reset leaves IsOpen false before the
    // error is raised.
    if (code != 0 || !m_document) {
        m_document.reset();
        RaiseError("Decompress", code, " starting document");
    }
}

// Needs a successful Start: unlike GetProperty, this uses m_document without testing it. The page
// is set before StartPage so the destination can query the handle with that page already chosen.
void CDocumentHandle::DecompressPage(int page, CDecompressorDestination& destination) {
    if (int code = m_document->SetPage(page)) RaiseError("Decompress", code, " setting document page");
    destination.StartPage(*this);
    const int code =
        m_document->DecompressPage([&destination](const void* data, int line, unsigned length, int extra) {
            destination.WriteLine(data, line, length, extra);
            return 0;
        });
    if (code) RaiseError("Decompress", code, " decompressing page");
}

int CDocumentHandle::GetProperty(int property, long& value) const {
    return m_document ? m_document->GetProperty(property, value) : plat::jbig2::kBadState;
}

void CDecompressor::Decompress(CDecompressorSource& source, int page, CDecompressorDestination& destination) {
    // The local handle ends the document on return and also when an error is raised.
    CDocumentHandle document(m_codec);
    document.Start(source);
    document.DecompressPage(page, destination);
}

CCompressor::~CCompressor() = default;

void CCompressor::Compress(CCompressorSource& source, CCompressorDestination& destination) {
    source.Validate();
    // Drops a compression left open by an earlier call that raised an error while setting
    // properties or compressing lines.
    m_compression.reset();
    int code = m_codec.CompressStart(traceMessages(), m_compression);
    if (code != 0 || !m_compression) {
        m_compression.reset();
        RaiseError("Compress", code, " starting compression");
    }
    SetProperties(source);
    CompressLines(source);
    std::unique_ptr<ICodecDocument> document;
    code = m_compression->End(document);
    // Released before the codes are examined, so a failed end leaves no compression open.
    m_compression.reset();
    if (code) RaiseError("Compress", code, " ending compression");
    if (!document) RaiseError("Compress", 0, " ending compression");
    // The document ends with its owner, also when the export fails.
    code = document->Export(
        [&destination](const void* data, long offset, std::size_t size) {
            // A null block counts as 0 bytes written, which the exporter can see as a short write.
            return data ? destination.Write(data, offset, size) : 0;
        },
        m_nExportOption);
    if (code) RaiseError("Compress", code, " exporting document");
}

void CCompressor::SetProperty(int property, long value, const char* name) {
    if (int code = m_compression->SetProperty(property, value))
        RaiseError("Compress", code, " setting property", name);
}

// Needs the compression that Compress has opened. Resolutions of 0 are not sent, and template and
// quality values go out only for the modes they belong to: with symbol matching 2 the symbol
// template is sent but not the quality.
void CCompressor::SetProperties(CCompressorSource& source) {
    SetProperty(11, source.GetWidth(), " 'Page Width'");
    SetProperty(12, source.GetHeight(), " 'Page Height'");
    SetProperty(30, m_nGenericDecoder, " 'Generic Decoder'");
    SetProperty(60, m_nEncodingMode, " 'Encoding Mode'");
    SetProperty(50, m_nSymbolMatching, " 'Symbol Matching'");
    if (int dpm = source.GetDotsPerMeterX()) SetProperty(13, dpm, " 'Page X Resolution'");
    if (int dpm = source.GetDotsPerMeterY()) SetProperty(14, dpm, " 'Page Y Resolution'");
    if (m_nGenericDecoder == 20) SetProperty(40, m_nGenericTemplate, " 'Generic Template'");
    if (m_nSymbolMatching != 0) SetProperty(41, m_nSymbolTemplate, " 'Symbol Template'");
    if (m_nSymbolMatching == 1) SetProperty(51, m_nSymbolMatchingQuality, " 'Symbol Matching Quality'");
}

void CCompressor::CompressLines(CCompressorSource& source) {
    const int colorType = source.GetColorType();
    // Checked again because Validate is virtual and an override may accept more.
    if (colorType > 1) RaiseError("Compress", 0, " unsupported colourspace");
    const int lineBytes = source.GetLineBytes();
    if (lineBytes < 0) RaiseError("Compress", 0, " unsupported colourspace");
    const int height = source.GetHeight();
    // Never shorter than the packed line the codec reads from it.
    const std::size_t packed = (std::size_t(std::max(source.GetWidth(), 0)) + 7) / 8;
    // Sized for the longer of the two: a width of 17 needs (17 + 7) / 8 = 3 bytes even if the
    // source reports 2.
    std::vector<std::uint8_t> buffer(std::max(std::size_t(lineBytes), packed), 0);
    for (int line = 0; line < height; ++line) {
        source.ReadLine(buffer.data(), lineBytes, line);
        // The codec takes 1 as black.
        if (colorType == 1)
            for (auto& byte : buffer) byte = std::uint8_t(~byte);
        // The first line also starts the page in PlatCompression, so a page size refused there is
        // reported under this action.
        if (int code = m_compression->CompressLine(buffer.data()))
            RaiseError("Compress", code, " compressing line with API");
    }
}

}  // namespace JBIG2
