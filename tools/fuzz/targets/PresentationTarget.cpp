// A presentation package through the presentation writer's reader, as the clip pane's export
// opens an existing deck to append to it: whatever the package holds, the reader answers
// without crashing, a deck it accepts takes a new slide and saves, and the saved deck reads
// back with that slide more.
#include <memory>
#include <string>

#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "video/mediaclips/OfficePresentation.h"

namespace fuzz {

void fuzzPresentation(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("deck.pptx", data, size);
    std::string error;
    const std::unique_ptr<office::Presentation> deck = office::Presentation::Open(path, error);
    if (!deck) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    const int slides = deck->SlideCount();
    FUZZ_CHECK(slides >= 0);
    office::Slide& added = deck->AddSlide(office::MakeClipTemplateSlide());
    added.shapes.front().text = "Title <&> \"quoted\"";
    FUZZ_CHECK(deck->SlideCount() == slides + 1);
    const std::string saved = (workspace.inputFolder() / "saved.pptx").string();
    if (!deck->Save(saved)) return;
    const std::unique_ptr<office::Presentation> again = office::Presentation::Open(saved, error);
    FUZZ_CHECK(again != nullptr);
    FUZZ_CHECK(again->SlideCount() == slides + 1);
}

}  // namespace fuzz
