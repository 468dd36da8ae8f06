// A transcript's video synchronisation file as the case exports read it (the bundle's
// Video/<transcript>.xml beside its transcript) and the VID file written from it. Whatever the
// file holds, the read either refuses it or gives sources whose points the writer turns into
// a VID file that reads back whole, with as many sources.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "bundle/model/PubBundle.h"
#include "exchange/CaseExportException.h"
#include "exchange/CaseVideoData.h"
#include "exchange/PubCaseExportBase.h"
#include "exchange/tests/support/BundleMaker.h"
#include "foundation/files/XErrHandler.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// The export base with nothing to export: only its video read is used.
struct VideoReader : CPubCaseExportBase {
    void ExportTranscript(const std::string&, CTXFile&, const CTXAuxData&) override {}
    void Export(const char*, CPubBundle* bundle, const CContentId&) override { m_bundle = bundle; }
    using CPubCaseExportBase::LoadVideoData;
};

// A bundle of one deposition (pages of 5, 3 and 3 lines), made once per process below its home.
struct Fixture {
    std::unique_ptr<exchtest::BundleMaker> maker;
    std::unique_ptr<CPubBundle> bundle;
    CPubBundleTranscript record;
    std::string guid;
    VideoReader reader;

    Fixture() {
        const char* home = std::getenv("HOME");
        const fs::path folder = fs::path(home && *home ? home : "/tmp") / "fuzz-video-export";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        maker = std::make_unique<exchtest::BundleMaker>(folder.string());
        exchtest::TranscriptSpec spec;
        spec.title = "Vesey";
        spec.media = true;
        spec.firstPageNumber = 5;
        spec.pages = {{{"Q. Your name?"}, {"A. Harlan Vesey."}, {""}, {"Q. Address?"}, {"A. Quay Street."}},
                      {{"Q. Thank you."}, {"A. Of course."}, {""}},
                      {{"MR. DALE: Nothing further."}, {""}, {"(Ended.)"}}};
        guid = maker->AddTranscript(spec);
        maker->WriteVideo(guid, {});
        FUZZ_CHECK(!maker->Save().empty());
        bundle = maker->Load();
        FUZZ_CHECK(bundle != nullptr);
        FUZZ_CHECK(bundle->GetTranscript(CContentId(0, guid), record));
        reader.Export("", bundle.get(), CContentId());
    }
    std::string videoPath() const { return maker->Folder() + "/Video/" + guid + ".xml"; }
    std::string transcriptPath() const { return maker->Folder() + "/Transcripts/" + guid + ".ptx"; }
};

}  // namespace

void fuzzVideoExport(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    {
        std::ofstream out(fixture.videoPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CCaseVideoData video;
    bool read = false;
    try {
        read = fixture.reader.LoadVideoData(fixture.record, video);
    } catch (CCaseExportException* refused) {
        // Refused as invalid data: nothing else.
        FUZZ_CHECK(refused->GetErrorCode() == CCaseExportException::kInvalidData);
        refused->Delete();
        XErrClearError();
        return;
    }
    if (!read) {
        FUZZ_CHECK(video.sources.empty());
        XErrClearError();
        return;
    }
    FUZZ_CHECK(video.pageCount >= 0 &&
               static_cast<std::size_t>(video.pageCount) == video.linesPerPage.size());
    std::size_t points = 0;
    for (const CCaseVideo& source : video.sources) points += source.points.size();
    // Every point and page is a node of the file.
    FUZZ_CHECK(points <= size && video.linesPerPage.size() <= size);

    const std::string vid = fixture.maker->Folder() + "/out.vid";
    try {
        CCaseExportVID().WriteVideoFile(vid, video, fixture.transcriptPath());
    } catch (CCaseExportException* failed) {
        failed->Delete();
        FUZZ_CHECK(!"the VID file of a read synchronisation is written");
    }
    exchtest::VidFile back;
    FUZZ_CHECK(exchtest::ReadVid(vid, back));
    FUZZ_CHECK(back.sources.size() == video.sources.size());
    FUZZ_CHECK(back.linesPerPage.size() == video.linesPerPage.size());
    std::error_code ignored;
    fs::remove(vid, ignored);
    XErrClearError();
}

}  // namespace fuzz
