#include "images/engine/OcrText.h"

#include <algorithm>

#include "foundation/text/TypedTextFind.h"

namespace {
std::shared_ptr<IImageOcrText>& registered() {
    static std::shared_ptr<IImageOcrText> ocr;
    return ocr;
}

bool hasBox(const SOcrTextElement& e) {
    return e.right > e.left && e.bottom > e.top;
}
}  // namespace

void RegisterImageOcrText(std::shared_ptr<IImageOcrText> ocr) {
    registered() = std::move(ocr);
}
std::shared_ptr<IImageOcrText> GetImageOcrText() {
    return registered();
}

std::vector<SOcrTextHit> FindTypedTextInOcr(const std::vector<SOcrPageText>& pages,
                                            const CTypedTextFinder& finder) {
    std::vector<SOcrTextHit> hits;
    if (finder.Text().empty()) return hits;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const SOcrPageText& page = pages[p];
        const std::vector<SOcrTextElement>& elements = page.elements;
        for (const CTypedTextFinder::Span& span : finder.FindAll(page.text)) {
            // The first element ending after the hit's start; elements stand in text order.
            auto it = std::upper_bound(elements.begin(), elements.end(), span.start,
                                       [](std::size_t at, const SOcrTextElement& e) { return at < e.end; });
            bool open = false;  // a box is being built for the current line
            const std::size_t before = hits.size();
            SOcrTextHit box{static_cast<int>(p)};
            for (const SOcrTextElement* last = nullptr; it != elements.end() && it->start < span.end;
                 last = &*it, ++it) {
                // A line break between two covered elements closes the line's box.
                if (open && last != nullptr &&
                    page.text.find('\n', last->end) < std::min(it->start, page.text.size())) {
                    hits.push_back(box);
                    open = false;
                }
                if (!hasBox(*it)) continue;
                if (!open) {
                    box = {static_cast<int>(p), it->left, it->top, it->right, it->bottom};
                    open = true;
                    continue;
                }
                box.left = std::min(box.left, it->left);
                box.top = std::min(box.top, it->top);
                box.right = std::max(box.right, it->right);
                box.bottom = std::max(box.bottom, it->bottom);
            }
            if (open) hits.push_back(box);
            // Still a place of the page when none of its elements has a box.
            if (hits.size() == before) hits.push_back({static_cast<int>(p)});
        }
    }
    return hits;
}
