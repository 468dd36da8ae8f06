#pragma once
#include <memory>

class QByteArray;
class QPainter;
class QString;

// Inside plat::pdf only: the drawing of a page with its text as letters of installed fonts
// (Document::paintAsText), and the letters of presentation forms, which both it and the text
// layer give.
namespace plat::pdf {

// The text with each presentation form (a ligature "fi" as one character, an Arabic contextual
// form) replaced by the letters it stands for.
QString withPlainLetters(const QString& text);

// How filled text is drawn: as the letters of the installed font of each font's name, which a
// PDF writer keeps as text (a page whose font is not installed is refused), or each glyph as its
// outline from the document's own font.
enum class Glyphs { Letters, Outlines };

// Draws pages of one document (its bytes, which it keeps); keeps what it learnt of the
// document's fonts between pages. For the thread that made it.
class TextPainter {
public:
    explicit TextPainter(const QByteArray& bytes);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // The page (from 0) scaled into the rectangle of the painter's coordinates, its filled text
    // as `glyphs` says; false, with nothing drawn, when the page holds what cannot be drawn so
    // (Document::paintAsText).
    bool paint(int page, QPainter& painter, double left, double top, double width, double height,
               Glyphs glyphs = Glyphs::Letters);
    // Whether the page strokes text or clips with it (text render modes 1, 2 and 4-7); learnt
    // once a page.
    bool strokesOrClipsText(int page);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::pdf
