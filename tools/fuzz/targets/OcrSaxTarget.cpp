// OCR XML files read by the OCR document's streaming parse, their lines built page by page and
// one selection made on every page, as the image view does when text is copied; and their page
// texts searched for a typed text, as the image view's Find does.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/TypedTextFind.h"
#include "images/engine/OcrText.h"
#include "ocr/OCRData.h"
#include "ocr/OCRLineBuilder.h"
#include "ocr/image/OcrImageText.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {
// Pages beyond this are read but not built: more of them say nothing new about the builder.
constexpr std::size_t kMaxBuiltPages = 64;
}  // namespace

void fuzzOcrSax(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("ocr.xml", data, size);
    auto document = std::make_shared<COCRData>(path, "g");
    document->OpenFileSax();

    std::size_t elements = 0;
    for (const auto& page : document->GetPages()) {
        FUZZ_CHECK(page != nullptr);
        for (const auto& element : page->elements) {
            FUZZ_CHECK(element->type >= OCR_ELEMENT_WORD && element->type <= OCR_ELEMENT_LINE_BREAK);
            if (element->type == OCR_ELEMENT_LINE_BREAK)
                FUZZ_CHECK(element->text.empty() && element->box == OcrRect{});
            ++elements;
        }
    }
    // Every element and page is a start tag of its own, or came out of a bounded entity expansion.
    FUZZ_CHECK(document->GetPageCount() + elements <= size + (32u << 20));

    COCRLineBuilder builder(document, 1);
    const std::size_t pages = std::min(document->GetPageCount(), kMaxBuiltPages);
    for (std::size_t index = 0; index < pages; ++index) {
        const auto regions = builder.GetPageLines(static_cast<std::uint16_t>(index));
        FUZZ_CHECK(!regions->empty());
        std::size_t words = 0;
        OcrRect all;
        for (const auto& region : *regions) {
            const auto lines = region->GetLines();
            if (!lines) continue;
            for (const auto& line : *lines) {
                FUZZ_CHECK(line->HasElements());
                FUZZ_CHECK(UnionOcrRect(region->GetBox(), line->GetBox()) == region->GetBox() ||
                           line->GetBox().IsEmpty());
                for (const auto& element : *line->GetElements()) {
                    FUZZ_CHECK(element->type == OCR_ELEMENT_WORD || element->type == OCR_ELEMENT_PUNCTUATION);
                    all = UnionOcrRect(all, element->box);
                    ++words;
                }
            }
        }
        std::size_t expected = 0;
        for (const auto& element : document->GetPages()[index]->elements)
            if (element->type != OCR_ELEMENT_LINE_BREAK) ++expected;
        FUZZ_CHECK(words == expected);

        const std::string text =
            builder.GetSelectionText(static_cast<int>(index), {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
        FUZZ_CHECK(text.rfind("[Image]", 0) == 0);
        const std::string part =
            builder.GetSelectionText(static_cast<int>(index), {all.right, all.bottom, all.left, all.top});
        FUZZ_CHECK(part.rfind("[Image]", 0) == 0);
    }

    std::vector<SOcrPageText> texts;
    if (!CreateOcrTextForImages()->GetPageTexts(path, "g", texts)) return;
    FUZZ_CHECK(texts.size() == document->GetPageCount());
    std::string typed;
    for (const SOcrPageText& page : texts) {
        std::size_t end = 0;
        for (const SOcrTextElement& element : page.elements) {
            FUZZ_CHECK(end <= element.start && element.start <= element.end && element.end <= page.text.size());
            end = element.end;
            if (typed.empty()) typed = page.text.substr(element.start, element.end - element.start);
        }
    }
    // The first word or mark typed, and a text over two words.
    for (const std::string& text : {typed, std::string("a b")}) {
        for (const SOcrTextHit& hit : FindTypedTextInOcr(texts, CTypedTextFinder(text)))
            FUZZ_CHECK(hit.page >= 0 && static_cast<std::size_t>(hit.page) < texts.size());
    }
}

}  // namespace fuzz
