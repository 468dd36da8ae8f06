#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

// A writer of Open XML presentations (.pptx) over the zip engine. A presentation holds the
// slides it was opened with, kept byte for byte, followed by new slides made here from shape
// lists; Save writes the whole package.
namespace office {

// Shape types as the slide code tests them.
enum class ShapeType { Other = 0, Picture = 13, Media = 16, TextBox = 17 };

struct Shape {
    ShapeType type = ShapeType::Other;
    std::string altText;
    // Place and size in points.
    double left = 0, top = 0, width = 0, height = 0;
    // Text boxes: the text (lines separated by '\n'), its size in points, centred or left,
    // whether the box grows with its text.
    std::string text;
    double fontSize = 18;
    bool centred = false;
    bool growWithText = false;
    // Media: the linked file (an external relationship, not embedded); it plays when the
    // slide is shown and pauses and resumes on a click.
    std::string linkedVideo;
    bool deleted = false;
};

struct Slide {
    std::vector<Shape> shapes;
};

// The slide of the clip template: a centred 44-point title "Transcript title", a 14-point
// growing text box "Transcript text" and a linked video, on a 720 x 540 pt slide.
Slide MakeClipTemplateSlide();

class Presentation {
public:
    // A new presentation without slides (4:3, 720 x 540 pt).
    Presentation();
    ~Presentation();

    // Opens an existing package; null with `error` set when it is not a presentation this
    // writer can extend.
    static std::unique_ptr<Presentation> Open(const std::string& path, std::string& error);

    int SlideCount() const;
    // Appends a copy of the slide and returns the new slide (owned by the presentation).
    Slide& AddSlide(const Slide& slide);
    // The author and revision written into the core properties.
    void SetAuthor(const std::string& author) { m_author = author; }
    // Writes the package; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    struct Existing;
    std::map<std::string, std::string> m_parts;  // name -> bytes, for an opened package
    std::vector<std::string> m_slideParts;       // existing slides' part names in order
    std::vector<Slide> m_newSlides;
    std::string m_author;
    bool m_opened = false;
};

}  // namespace office
