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

// Draws pages of one document (its bytes, which it keeps); keeps what it learnt of the
// document's fonts between pages. For the thread that made it.
class TextPainter {
public:
    explicit TextPainter(const QByteArray& bytes);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // The page (from 0) scaled into the rectangle of the painter's coordinates; false, with
    // nothing drawn, when the page holds what cannot be drawn so (Document::paintAsText).
    bool paint(int page, QPainter& painter, double left, double top, double width, double height);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::pdf
