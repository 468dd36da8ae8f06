#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/pdf/Pdf.h"
#include "platform/pdf/tests/support/PdfFixture.h"
#include "platform/proc/Process.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

std::unique_ptr<plat::pdf::Document> openText(const std::string& bytes) {
    return plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A copy with one byte of the header's comment line changed: the same document, other bytes.
std::string withOneByteChanged(std::string bytes) {
    const std::size_t line = bytes.find('\n');
    EXPECT_TRUE(line != std::string::npos && bytes[line + 1] == '%');
    bytes[line + 2] = char(bytes[line + 2] ^ 0x01);
    return bytes;
}

}  // namespace

TEST(PdfTest, PagesAreMeasuredInPointsAndRenderedOntoWhite) {
    const std::string bytes = pdftest::makePdf({{612, 792}, {300, 200}});
    auto document = openText(bytes);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 2);
    double w = 0, h = 0;
    ASSERT_TRUE(document->pageSize(1, w, h));
    EXPECT_NEAR(w, 300, 0.5);
    EXPECT_NEAR(h, 200, 0.5);
    EXPECT_FALSE(document->pageSize(2, w, h));

    // 144 dpi: the 72-point square covers the top-left 144 x 144 pixels.
    const int width = 600, height = 400;
    std::vector<std::uint8_t> pixels(std::size_t(width) * 3 * height, 0x55);
    ASSERT_TRUE(document->render(1, 144, width, height, pixels.data(), std::size_t(width) * 3));
    auto at = [&](int x, int y) { return pixels[std::size_t(y) * width * 3 + std::size_t(x) * 3]; };
    EXPECT_EQ(at(10, 10), 0);
    EXPECT_EQ(at(140, 140), 0);
    EXPECT_EQ(at(150, 150), 255);
    EXPECT_EQ(at(599, 399), 255);
    EXPECT_FALSE(document->render(2, 72, 10, 10, pixels.data(), 30));
}

TEST(PdfTest, DamagedOrForeignBytesDoNotOpen) {
    const std::string good = pdftest::makePdf({{100, 100}});
    for (const std::string& bytes :
         {std::string("%PD"), good.substr(0, good.size() / 3), std::string("hello world")}) {
        EXPECT_FALSE(openText(bytes)) << bytes.size();
    }
    EXPECT_FALSE(plat::pdf::Document::open(nullptr, 0));
}

// Each limit is shown by an input whose cost exceeds it many times over, so that no verdict
// depends on how fast the machine is.
TEST(PdfTest, DamagedFilesAreOpenedWithinTheOpenLimits) {
    const plat::pdf::OpenLimits defaults = plat::pdf::openLimits();
    // An object number of twenty million makes the repair of the missing cross-reference table
    // allocate an entry for every number below it: near a gigabyte, and seconds or minutes.
    const std::string damaged = "%PDF-1.0\n20000000 0 obj\n<<>>\nendobj\ntrailer<<>>\n";
    plat::pdf::OpenLimits limits = defaults;
    limits.memoryMegabytes = 128;
    plat::pdf::OpenStatus status = plat::pdf::OpenStatus::Ok;
    // Whether the check program can have a memory cap is asked of the compiler that built this
    // test, not of the process layer whose answer decides whether the program sets one.
    if (testsupport::kBuiltWithAddressSanitizer) {
        // A build whose check program has no memory cap (AddressSanitizer's) ends the repair
        // within the time limit or at it, as the machine's speed has it: the file is not opened.
        limits.seconds = 3;
        plat::pdf::setOpenLimits(limits);
        EXPECT_FALSE(plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(damaged.data()),
                                               damaged.size(), status));
        EXPECT_TRUE(status == plat::pdf::OpenStatus::TooCostly || status == plat::pdf::OpenStatus::Unreadable)
            << plat::pdf::describe(status);
    } else {
        // Every other build caps the check program's memory, and the cap alone ends the repair:
        // the time limit is beyond what the whole repair takes on any machine, after which the
        // file would be reported unreadable (800 MB and a second and a half of work uncapped).
        EXPECT_TRUE(plat::proc::canLimitOwnAddressSpace());
        limits.seconds = 600;
        plat::pdf::setOpenLimits(limits);
        EXPECT_FALSE(plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(damaged.data()),
                                               damaged.size(), status));
        EXPECT_EQ(status, plat::pdf::OpenStatus::TooCostly) << plat::pdf::describe(status);
    }
    EXPECT_EQ(plat::pdf::describe(plat::pdf::OpenStatus::TooCostly),
              "The PDF document is damaged: opening it takes more time or memory than allowed.");

    // The clock alone ends a check that waits and would never end, in every build, and the file
    // is reported as costly as one that ran out of memory.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pdf-check-endless-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path endless = folder / "endless-check";
    {
        std::ofstream script(endless);
        script << "#!/bin/sh\nexec tail -f /dev/null\n";
    }
    std::filesystem::permissions(endless, std::filesystem::perms::owner_all);
    limits.waitSeconds = 1;
    limits.checkProgram = endless.string();
    plat::pdf::setOpenLimits(limits);
    const std::string endlessInput = withOneByteChanged(pdftest::makePdf({{120, 100}}));
    EXPECT_FALSE(plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(endlessInput.data()),
                                           endlessInput.size(), status));
    EXPECT_EQ(status, plat::pdf::OpenStatus::TooCostly) << plat::pdf::describe(status);
    std::filesystem::remove_all(folder);
    limits = defaults;
    plat::pdf::setOpenLimits(limits);

    // Sound and unreadable files are told apart as before, the second and third opens included.
    const std::string good = pdftest::makePdf({{100, 100}});
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(good.data()), good.size(),
                                              status));
        EXPECT_EQ(status, plat::pdf::OpenStatus::Ok);
    }
    EXPECT_FALSE(openText("hello world, no PDF"));
    EXPECT_FALSE(plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>("%PDF-1.4 x"), 10, status));
    EXPECT_EQ(status, plat::pdf::OpenStatus::Unreadable);

    // Without its check program no file is opened (a file of its own, never checked before).
    limits.checkProgram = "/nonexistent/tessaly-pdf-check";
    plat::pdf::setOpenLimits(limits);
    const std::string fresh = withOneByteChanged(good);
    EXPECT_FALSE(
        plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(fresh.data()), fresh.size(), status));
    EXPECT_EQ(status, plat::pdf::OpenStatus::NotChecked);
    plat::pdf::setOpenLimits(defaults);
}

// The check's limit is on its work, not on the clock: a check that waits longer than its time (as
// on a machine busy with other work) still answers, and one that works past it is ended however
// long the clock lets it run.
TEST(PdfTest, TheCheckIsBoundedByItsWorkNotByTheClock) {
    const plat::pdf::OpenLimits defaults = plat::pdf::openLimits();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pdf-check-work-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        std::string script;
        plat::pdf::OpenStatus expected;
    } cases[] = {
        {"waits three seconds, then checks",
         std::string("#!/bin/sh\nsleep 3\nexec '") + PDF_CHECK_PROGRAM + "' \"$@\"\n",
         plat::pdf::OpenStatus::Ok},
        {"works without end", "#!/bin/sh\nwhile :; do :; done\n", plat::pdf::OpenStatus::TooCostly},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path program = folder / ("check-" + std::to_string(++round));
        std::ofstream(program) << c.script;
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        plat::pdf::OpenLimits limits = defaults;
        limits.seconds = 1;
        limits.waitSeconds = testsupport::kNoTimeLimitSeconds;
        limits.checkProgram = program.string();
        plat::pdf::setOpenLimits(limits);
        const std::string input = withOneByteChanged(pdftest::makePdf({{100 + round, 100}}));
        plat::pdf::OpenStatus status = plat::pdf::OpenStatus::Unreadable;
        const bool opened = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(input.data()),
                                                      input.size(), status) != nullptr;
        EXPECT_EQ(status, c.expected) << plat::pdf::describe(status);
        EXPECT_EQ(opened, c.expected == plat::pdf::OpenStatus::Ok);
    }
    plat::pdf::setOpenLimits(defaults);
    std::filesystem::remove_all(folder);
}

// A file that passed the check opens again without a second check process; a copy differing in
// one byte is a file of its own, and limits set anew make every file be checked again.
TEST(PdfTest, AFileThatPassedTheCheckIsNotCheckedAgain) {
    const plat::pdf::OpenLimits defaults = plat::pdf::openLimits();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pdf-check-runs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path runs = folder / "runs";
    const std::filesystem::path counter = folder / "counting-check";
    {
        std::ofstream script(counter);
        script << "#!/bin/sh\necho run >> '" << runs.string() << "'\nexec '" << PDF_CHECK_PROGRAM
               << "' \"$@\"\n";
    }
    std::filesystem::permissions(counter, std::filesystem::perms::owner_all);
    const auto runCount = [&] {
        std::ifstream in(runs);
        return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
    };
    plat::pdf::OpenLimits limits = defaults;
    limits.checkProgram = counter.string();
    plat::pdf::setOpenLimits(limits);

    const std::string good = pdftest::makePdf({{200, 100}});
    const std::string other = withOneByteChanged(good);
    const auto open = [](const std::string& bytes) {
        plat::pdf::OpenStatus status = plat::pdf::OpenStatus::Unreadable;
        const bool opened = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                      bytes.size(), status) != nullptr;
        return opened && status == plat::pdf::OpenStatus::Ok;
    };
    EXPECT_TRUE(open(good));
    EXPECT_EQ(runCount(), 1);
    EXPECT_TRUE(open(good));
    EXPECT_TRUE(open(good));
    EXPECT_EQ(runCount(), 1);
    EXPECT_TRUE(open(other));
    EXPECT_EQ(runCount(), 2);
    EXPECT_TRUE(open(other));
    EXPECT_EQ(runCount(), 2);
    // A file that fails is checked on every open: it is not let through later.
    EXPECT_FALSE(open("%PDF-1.4 x"));
    EXPECT_FALSE(open("%PDF-1.4 x"));
    EXPECT_EQ(runCount(), 4);

    plat::pdf::setOpenLimits(limits);
    EXPECT_TRUE(open(good));
    EXPECT_EQ(runCount(), 5);

    plat::pdf::setOpenLimits(defaults);
    std::filesystem::remove_all(folder);
}
