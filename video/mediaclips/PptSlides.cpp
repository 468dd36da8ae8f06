/*
 * Fills one copied template slide shape by shape. UpdateSlide remembers the slide and passes each
 * index to ProcessShape, which picks a virtual setter by shape type and, for text boxes, by
 * alternative text. The base setters for text, video and image only return false, which
 * ProcessShape logs as an error; the derived slides override the text and video ones. Titles are
 * shrunk to fit through m_measure, while transcript text and citation get fixed sizes.
 */
#include "video/mediaclips/PptSlides.h"

#include <strings.h>

#include <cmath>

#include "devkit/VXLogger.h"
#include "platform/gfx/DC.h"

using office::Shape;
using office::ShapeType;

double MeasureTemplateTextHeight(const std::string& text, double width, double size) {
    // At 72 dots per inch a logical unit is a point.
    plat::gfx::DC dc = plat::gfx::DC::measuring(72, 72);
    plat::gfx::FontSpec font;
    font.face = "Liberation Sans";
    // The size is rounded to a whole number, so 12.6 is measured as 13.
    font.height = -static_cast<int>(std::lround(size));
    dc.selectFont(font);
    plat::gfx::Rect rect{0, 0, static_cast<int>(width), 0};
    return dc.drawText(text, rect,
                       plat::gfx::dt::kCalcRect | plat::gfx::dt::kWordBreak | plat::gfx::dt::kCenter);
}

void CTzPPTSlide::UpdateSlide(office::Slide& slide) {
    m_slide = &slide;
    // The count is taken once: a media shape appended by SetSlideVideo would otherwise be visited
    // in turn and append another, without end.
    const std::size_t count = slide.shapes.size();
    for (std::size_t i = 0; i < count; ++i) ProcessShape(i);
}

void CTzPPTSlide::ProcessShape(std::size_t index) {
    // Shapes may be added while one is processed: take each one by index again afterwards.
    auto shape = [this, index]() -> Shape& { return m_slide->shapes[index]; };
    if (shape().deleted) return;
    switch (shape().type) {
        case ShapeType::Media: {
            // A copy, because SetSlideVideo may grow the shapes vector, which would leave a
            // reference into it dangling.
            const Shape templ = shape();
            if (!SetSlideVideo(templ)) VXLogPPError("Failed to SetSlideVideo(roShape)");
            // Set on failure too, so a slide without a video of its own drops the template's
            // placeholder.
            shape().deleted = true;
            break;
        }
        case ShapeType::TextBox: {
            const std::string alt = shape().altText;
            if (strcasecmp(alt.c_str(), "transcript text") == 0) {
                if (!SetSlideText(shape())) VXLogPPError("Failed to SetSlideText(roShape)");
            } else if (strcasecmp(alt.c_str(), "transcript title") == 0) {
                if (!SetSlideTitle(shape())) VXLogPPError("Failed to SetSlideTitle(roShape)");
            } else if (strcasecmp(alt.c_str(), "transcript citation") == 0) {
                if (!SetSlideCitation(shape())) VXLogPPError("Failed to SetSlideCitation(roShape)");
            }
            break;
        }
        case ShapeType::Picture:
            if (!SetSlideImage(shape())) VXLogPPError("Failed to SetSlideImage(roShape)");
            break;
        default:
            break;
    }
}

bool CTzPPTSlide::SetSlideTitle(Shape& shape) {
    AutoFitTextInShape(shape, m_title);
    return true;
}

bool CTzPPTSlide::SetSlideText(Shape&) {
    return false;
}
bool CTzPPTSlide::SetSlideVideo(const Shape&) {
    return false;
}
bool CTzPPTSlide::SetSlideImage(Shape&) {
    return false;
}

bool CTzPPTSlide::SetSlideCitation(Shape& shape) {
    shape.fontSize = 13.0;
    shape.text = m_citation;
    return true;
}

void CTzPPTSlide::AutoFitTextInShape(Shape& shape, const std::string& text) {
    if (shape.type != ShapeType::TextBox) return;
    shape.text = text;
    // Starts from the box's present size: a 44-point title goes 44, 43, 42 and so on until it
    // fits. At 8 points the loop ends even if the text is still too tall.
    while (shape.fontSize > 8.0 && m_measure(text, shape.width, shape.fontSize) > shape.height)
        shape.fontSize -= 1.0;
}

bool CTzPPTTextSlide::SetSlideText(Shape& shape) {
    std::string text;
    // Line ends "\r\n" become the '\n' that Shape::text uses as its separator.
    for (char c : m_text)
        if (c != '\r') text += c;
    shape.growWithText = true;
    shape.text = text;
    shape.fontSize = 12.0;
    return true;
}

bool CTzPPTVideoSlide::SetSlideVideo(const Shape& shape) {
    Shape video;
    video.type = ShapeType::Media;
    video.left = shape.left, video.top = shape.top, video.width = shape.width, video.height = shape.height;
    video.linkedVideo = m_videoPath;
    m_slide->shapes.push_back(video);
    return true;
}
