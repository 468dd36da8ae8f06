#pragma once
// Reading a printed PDF back with poppler: its words with their boxes in points, and the dark
// vertical lines of a page (frames and the lines between condensed columns).
#include <poppler-qt6.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace pdfwords {

struct Word {
    std::string text;
    QRectF box;        // points from the page's top left
    std::string next;  // the word after it in the text layer's order
};

inline std::vector<Word> wordsOf(Poppler::Page& page) {
    std::vector<Word> words;
    for (const std::unique_ptr<Poppler::TextBox>& box : page.textList()) {
        const Poppler::TextBox* next = box->nextWord();
        words.push_back({box->text().toStdString(), box->boundingBox(),
                         next ? next->text().toStdString() : std::string()});
    }
    return words;
}

inline const Word* findWord(const std::vector<Word>& words, const std::string& text,
                            const std::string& next = {}) {
    for (const Word& w : words)
        if (w.text == text && (next.empty() || w.next == next)) return &w;
    return nullptr;
}

// True when the two words stand on one printed row.
inline bool sameRow(const Word& a, const Word& b) {
    return std::abs(a.box.center().y() - b.box.center().y()) <= 2;
}

// The nearest word right of a word on its line.
inline const Word* rightOf(const std::vector<Word>& words, const Word& word) {
    const Word* found = nullptr;
    for (const Word& w : words) {
        if (w.box.left() < word.box.right() || !sameRow(w, word)) continue;
        if (!found || w.box.left() < found->box.left()) found = &w;
    }
    return found;
}

// The word of the text on the row of another word, or null.
inline const Word* onRowOf(const std::vector<Word>& words, const Word& row, const std::string& text) {
    for (const Word& w : words)
        if (w.text == text && sameRow(w, row)) return &w;
    return nullptr;
}

// The topmost word of the text.
inline const Word* topmost(const std::vector<Word>& words, const std::string& text) {
    const Word* found = nullptr;
    for (const Word& w : words)
        if (w.text == text && (!found || w.box.top() < found->box.top())) found = &w;
    return found;
}

// The x (points) of each dark column that runs down at least a third of the page: the frame's
// sides and the line between condensed columns.
inline std::vector<int> verticalLines(Poppler::Page& page) {
    const QImage image = page.renderToImage(72, 72).convertToFormat(QImage::Format_Grayscale8);
    std::vector<int> lines;
    for (int x = 0; x < image.width(); ++x) {
        int run = 0, longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            run = qGray(image.pixel(x, y)) < 160 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest > image.height() / 3 && (lines.empty() || x > lines.back() + 2)) lines.push_back(x);
    }
    return lines;
}

}  // namespace pdfwords
