#include "pdf/FontFaces.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/gfx/DC.h"
#include "platform/ui/print/Printers.h"

namespace {

struct FaceTable {
    std::map<std::string, plat::gfx::FontSpec> faces;
    std::vector<std::string> names;
};

FaceTable& table() {
    static FaceTable instance;
    return instance;
}

// The default printer's information context, else a context at the screen's resolution.
std::unique_ptr<plat::gfx::DC> enumerationContext() {
    namespace print = plat::ui::print;
    if (auto ic = print::createInformationContext(print::defaultPrinter())) return ic;
    return std::make_unique<plat::gfx::DC>(plat::gfx::DC::measuring(96, 96));
}

// The faces the print setups and documents name (the setups' defaults among them) that are
// installed here under the names of the fonts standing in for them.
constexpr const char* kStandInFaces[] = {"Arial", "Courier New", "Times New Roman"};

void enumerate() {
    FaceTable& t = table();
    const std::unique_ptr<plat::gfx::DC> dc = enumerationContext();
    const std::vector<std::string> families = dc->fontFamilies();
    for (const std::string& family : families) {
        // A face already present keeps its first entry.
        if (t.faces.emplace(family, plat::gfx::FontSpec{family}).second) t.names.push_back(family);
    }
    // A setup's face is offered, and shown as chosen, under its own name when the font that
    // stands in for it is installed; the layer maps the name when the font is made.
    if (families.empty()) return;
    for (const char* face : kStandInFaces) {
        const std::string host = plat::gfx::hostFace(face);
        if (std::find(families.begin(), families.end(), host) == families.end()) continue;
        if (t.faces.emplace(face, plat::gfx::FontSpec{face}).second) t.names.push_back(face);
    }
}

}  // namespace

const std::vector<std::string>& GetPrinterFontNames() {
    if (table().names.empty()) enumerate();
    return table().names;
}

const plat::gfx::FontSpec& FindFontFace(const char* face) {
    static const plat::gfx::FontSpec none{};
    GetPrinterFontNames();
    const std::string name = face ? face : "";
    auto& faces = table().faces;
    const auto found = faces.find(name);
    if (found != faces.end()) return found->second;
    // The system's faces (Courier New, Arial, Times New Roman) are installed under the names of
    // the fonts that stand in for them; the font keeps the asked name, which the layer maps.
    if (!name.empty() && faces.count(plat::gfx::hostFace(name)))
        return faces.emplace(name, plat::gfx::FontSpec{name}).first->second;
    return none;
}
