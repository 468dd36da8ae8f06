#include "platform/text/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/text/Cp1252.h"

namespace plat::text {

namespace {

// The code pages read, by their number and the system converter's name. Windows-1252 comes from
// the suite's own codec, so that its five bytes without a character read as the codec reads them.
// DOS Arabic (864) is left out: it writes the percent sign as another character.
constexpr std::pair<int, const char*> kConverters[] = {
    {437, "CP437"},       {737, "CP737"},          {775, "CP775"},
    {850, "CP850"},       {852, "CP852"},          {855, "CP855"},
    {857, "CP857"},       {860, "CP860"},          {861, "CP861"},
    {862, "CP862"},       {863, "CP863"},          {865, "CP865"},
    {866, "CP866"},       {869, "CP869"},          {874, "CP874"},
    {932, "CP932"},       {936, "CP936"},          {949, "CP949"},
    {950, "CP950"},       {1250, "CP1250"},        {1251, "CP1251"},
    {1253, "CP1253"},     {1254, "CP1254"},        {1255, "CP1255"},
    {1256, "CP1256"},     {1257, "CP1257"},        {1258, "CP1258"},
    {10000, "MACINTOSH"}, {10007, "MAC-CYRILLIC"}, {10029, "MAC-CENTRALEUROPE"},
    {10079, "MAC-IS"},
};

enum class Decoded { Character, Incomplete, None };

// One character from `length` bytes, all of them used; a converter that waits for more (a lead
// byte alone) says Incomplete.
Decoded decode(iconv_t converter, const unsigned char* bytes, std::size_t length, char32_t& character) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {};
    std::copy(bytes, bytes + length, in);
    unsigned char out[16] = {};
    char* inPlace = in;
    char* outPlace = reinterpret_cast<char*>(out);
    std::size_t inLeft = length, outLeft = sizeof out;
    if (iconv(converter, &inPlace, &inLeft, &outPlace, &outLeft) == static_cast<std::size_t>(-1))
        return errno == EINVAL ? Decoded::Incomplete : Decoded::None;
    // A converter that joins a letter with a following accent (1258) gives the letter on flushing.
    if (iconv(converter, nullptr, nullptr, &outPlace, &outLeft) == static_cast<std::size_t>(-1))
        return Decoded::None;
    if (inLeft != 0 || sizeof out - outLeft != 4) return Decoded::None;
    character =
        static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24);
    return Decoded::Character;
}

}  // namespace

bool CodePage::load(const char* converterName) {
    const iconv_t converter = iconv_open("UTF-32LE", converterName);
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    m_leadRow.fill(-1);
    std::int16_t rows = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        char32_t c = U'\uFFFD';
        const Decoded decoded = decode(converter, &b, 1, c);
        m_single[b] = decoded == Decoded::Character ? c : U'\uFFFD';
        if (decoded == Decoded::Incomplete) m_leadRow[b] = rows++;
    }
    m_pairs.assign(static_cast<std::size_t>(rows) * 256, U'\uFFFD');
    for (int lead = 0; lead < 256; ++lead) {
        if (m_leadRow[lead] < 0) continue;
        for (int trail = 0; trail < 256; ++trail) {
            const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                           static_cast<unsigned char>(trail)};
            char32_t c = U'\uFFFD';
            if (decode(converter, pair, 2, c) == Decoded::Character)
                m_pairs[static_cast<std::size_t>(m_leadRow[lead]) * 256 + static_cast<std::size_t>(trail)] =
                    c;
        }
    }
    iconv_close(converter);
    return true;
}

const CodePage& CodePage::windows1252() {
    static const CodePage page = [] {
        CodePage made(1252);
        made.m_leadRow.fill(-1);
        for (int byte = 0; byte < 256; ++byte)
            made.m_single[static_cast<std::size_t>(byte)] = utf16Unit(static_cast<unsigned char>(byte));
        return made;
    }();
    return page;
}

const CodePage* CodePage::find(long number) {
    if (number == 1252) return &windows1252();
    const auto known = std::find_if(std::begin(kConverters), std::end(kConverters),
                                    [number](const auto& entry) { return entry.first == number; });
    if (known == std::end(kConverters)) return nullptr;
    // Read without the lock once made: readers ask at every change of font.
    static std::atomic<const CodePage*> made[std::size(kConverters)];
    std::atomic<const CodePage*>& slot = made[static_cast<std::size_t>(known - std::begin(kConverters))];
    if (const CodePage* page = slot.load(std::memory_order_acquire)) return page;
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    if (const CodePage* page = slot.load(std::memory_order_acquire)) return page;
    auto page = std::unique_ptr<CodePage>(new CodePage(known->first));
    if (!page->load(known->second)) return nullptr;
    slot.store(page.release(), std::memory_order_release);
    return slot.load(std::memory_order_acquire);
}

}  // namespace plat::text
