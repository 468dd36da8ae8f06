// "VideoLocations.xml" as the video-location file reads it, and written back: every location
// read survives a save and a new read, beside one added with markup in its texts.
#include <string>
#include <vector>

#include "controllers/core/VideoLocationDoc.h"
#include "platform/xml/Xml.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

void fuzzVideoLocations(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput(CVideoLocationDoc::kFileName, data, size);
    // The GUIDs the file names, as a plain read of it finds them (a few are enough).
    std::vector<std::string> guids;
    plat::xml::Document dom;
    if (dom.loadFile(path, plat::xml::ParseOptions{}).parsed() && dom.documentElement()) {
        for (plat::xml::Node n = dom.documentElement().firstChild(); n && guids.size() < 16;
             n = n.nextSibling())
            if (n.type() == plat::xml::NodeType::Element && n.hasAttribute("GUID"))
                guids.push_back(n.attribute("GUID"));
    }
    const std::string added = "{A<&>\"'}";
    const std::string folder = "/media/case \"7\" & <exhibits>/";
    std::vector<std::string> read;
    std::string addedBefore;
    {
        CVideoLocationDoc locations(path);
        for (const std::string& guid : guids) read.push_back(locations.GetLocation(guid));
        addedBefore = locations.GetLocation(added);
        locations.SetLocation(added, folder);
        try {
            locations.Save();
        } catch (...) {
            FUZZ_CHECK(false);  // the folder is writable: the save must succeed
        }
    }
    CVideoLocationDoc again(path);
    for (std::size_t i = 0; i < guids.size(); ++i) FUZZ_CHECK(again.GetLocation(guids[i]) == read[i]);
    FUZZ_CHECK(again.GetLocation(added) == (addedBefore.empty() ? folder : addedBefore));
}

}  // namespace fuzz
