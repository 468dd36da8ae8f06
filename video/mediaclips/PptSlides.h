#pragma once
#include <functional>
#include <string>

#include "video/mediaclips/OfficePresentation.h"

// The height in points that a text takes in a box `width` points wide at `size` points,
// wrapped at words, in the template's face.
using TextHeightMeasure = std::function<double(const std::string& text, double width, double size)>;
// Measures with the window layer's measuring context in Liberation Sans.
double MeasureTemplateTextHeight(const std::string& text, double width, double size);

// Fills one slide copied from the clip template, shape by shape: the title into the text box
// whose alternative text is "transcript title", the citation into "transcript citation"
// (letter case ignored each time); the subclasses add the transcript text and the video.
class CTzPPTSlide {
public:
    explicit CTzPPTSlide(std::string title) : m_title(std::move(title)) {}
    virtual ~CTzPPTSlide() = default;

    // Visits the slide's shapes as they are at the start; shapes added meanwhile are not visited.
    virtual void UpdateSlide(office::Slide& slide);
    virtual bool SetSlideTitle(office::Shape& shape);
    virtual bool SetSlideText(office::Shape& shape);
    // Adds the new media shape to the slide in the template shape's place.
    virtual bool SetSlideVideo(const office::Shape& shape);
    virtual bool SetSlideImage(office::Shape& shape);
    virtual bool SetSlideCitation(office::Shape& shape);
    virtual void ProcessShape(std::size_t index);

    // Puts the text into a text box and lowers its size a point at a time while the text is
    // taller than the box and the size is above 8 points.
    void AutoFitTextInShape(office::Shape& shape, const std::string& text);

    int GetTemplateSlide() const { return m_templateSlide; }
    void SetMeasure(TextHeightMeasure measure) { m_measure = std::move(measure); }

protected:
    office::Slide* m_slide = nullptr;
    int m_templateSlide = 1;
    std::string m_title;
    std::string m_citation;
    TextHeightMeasure m_measure = MeasureTemplateTextHeight;
};

class CTzPPTTextSlide : public CTzPPTSlide {
public:
    CTzPPTTextSlide(std::string title, std::string text)
        : CTzPPTSlide(std::move(title)), m_text(std::move(text)) {}
    // The transcript text without carriage returns, 12 points, in a box that grows with it.
    bool SetSlideText(office::Shape& shape) override;

protected:
    std::string m_text;
};

class CTzPPTVideoSlide : public CTzPPTTextSlide {
public:
    CTzPPTVideoSlide(std::string title, std::string text, std::string videoPath)
        : CTzPPTTextSlide(std::move(title), std::move(text)), m_videoPath(std::move(videoPath)) {}
    // A linked video of the clip file at the template shape's place and size.
    bool SetSlideVideo(const office::Shape& shape) override;

protected:
    std::string m_videoPath;
};
