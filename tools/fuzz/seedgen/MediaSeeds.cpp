/*
 * Has the test encoder write each clip into the scratch folder, reads it back and stores its bytes
 * in the corpus folder. A clip that cannot be made is reported on stderr and skipped, and the rest
 * still follow.
 */
#include "tools/fuzz/seedgen/MediaSeeds.h"

#include <iostream>
#include <string>

#include "tools/fuzz/seedgen/SeedFiles.h"
#include "tools/testsupport/MediaClipFile.h"

namespace seedgen {

void mediaSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch) {
    namespace fs = std::filesystem;
    using testsupport::ClipFormat;
    const fs::path folder = corpus / "media_seek_place";
    fs::create_directories(scratch);
    struct Seed {
        const char* name;
        ClipFormat format;
        int gopSize;
    };
    for (const Seed& seed :
         {Seed{"seed-groups.mpg", ClipFormat::Mpeg, 12}, Seed{"seed-one-key.mpg", ClipFormat::Mpeg, 1000},
          Seed{"seed.wmv", ClipFormat::Wmv, 12}}) {
        const fs::path made = scratch / seed.name;
        std::string error;
        if (!testsupport::writeNumberedClip(made.string(), seed.format, 1.5, {.gopSize = seed.gopSize},
                                            &error)) {
            std::cerr << "media seeds: " << error << "\n";
            continue;
        }
        const std::string bytes = readSeedFile(made);
        writeSeedFile(folder, seed.name, bytes);
        // The WMV clip has a gopSize of 12 too, so the format is tested as well and only
        // seed-groups.mpg is cut. Integer division rounds down: of 1000 bytes the first 333 stay.
        if (seed.gopSize == 12 && seed.format == ClipFormat::Mpeg)
            writeSeedFile(folder, "seed-cut-short.mpg", bytes.substr(0, bytes.size() / 3));
    }
}

}  // namespace seedgen
