#include "tools/fuzz/seedgen/PresentationSeeds.h"

#include <memory>
#include <string>

#include "video/mediaclips/OfficePresentation.h"

namespace seedgen {

namespace {

// A deck of `slides` clip slides, the n-th titled and linked to a clip of its own.
office::Presentation& AddClipSlides(office::Presentation& deck, int slides) {
    for (int i = 1; i <= slides; ++i) {
        office::Slide& slide = deck.AddSlide(office::MakeClipTemplateSlide());
        for (office::Shape& shape : slide.shapes) {
            if (shape.type == office::ShapeType::Media)
                shape.linkedVideo = "/clips/depo-" + std::to_string(i) + ".mpg";
            else if (shape.altText == "Transcript title")
                shape.text = "Clip " + std::to_string(i);
            else
                shape.text = "12:0" + std::to_string(i) + "  Q. Yes.\n12:10  A. No.";
        }
    }
    return deck;
}

}  // namespace

void presentationSeeds(const std::filesystem::path& corpus) {
    const std::filesystem::path folder = corpus / "presentation";
    std::filesystem::create_directories(folder);
    office::Presentation empty;
    empty.Save((folder / "seed-empty.pptx").string());
    office::Presentation two;
    AddClipSlides(two, 2).Save((folder / "seed-two-slides.pptx").string());
    // A deck opened and appended to: its slides kept as read, one new slide after them.
    std::string error;
    if (auto appended = office::Presentation::Open((folder / "seed-two-slides.pptx").string(), error)) {
        AddClipSlides(*appended, 1).Save((folder / "seed-appended.pptx").string());
    }
}

}  // namespace seedgen
