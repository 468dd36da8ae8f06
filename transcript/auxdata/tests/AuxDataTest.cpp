/*
 * Exercises the aux-data record of a transcript: its defaults and reset, the cutting out and
 * putting back of embedded RTF objects, the replacing of field tags by values, and the decoding of
 * signature pictures from TIFF bytes. Each test builds its own CTXAuxData and sets the members
 * directly, then calls the one or two methods concerned. Picture tests produce their TIFF bytes at
 * run time through the testsupport helpers, and a forked child measures memory where a picture has
 * to be refused cheaply. Libtiff's message handlers belong to the whole process, so tests that
 * change them have to mind the others.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "foundation/imaging/tests/TiffFixtures.h"
#include "printstyles/HdrFtr.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TxOleDate.h"

namespace {

// Formats the current day in the host's local zone, because the date tags give a text that differs
// from day to day and cannot be written out as a constant.
std::string Today(const char* format) {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return FormatTmNoPad(format, local);
}

// InstantiateFields edits the string in place, so the text is taken by value and the edited copy
// returned. The default capacity of 127 is the limit the room tests below count with.
std::string Expand(const CTXAuxData& aux, std::string text, std::size_t capacity = 127,
                   std::uint32_t kind = 0) {
    aux.InstantiateFields(text, capacity, kind);
    return text;
}

// An empty record is not all zeros: several members start at -1, 0xFFFF, 1 or a text, so zeroing
// the members is no substitute for constructing a record.
TEST(TXAuxData, EmptyRecordHasTheDefaults) {
    CTXAuxData aux;
    EXPECT_EQ(aux.m_strTxTitle, "Transcript");
    EXPECT_EQ(aux.m_nSignatureCount, 0);
    EXPECT_EQ(aux.m_nPictureCount, 0);
    EXPECT_TRUE(aux.m_objects.empty());
    EXPECT_EQ(aux.m_dwCreationVersion, 22u);
    EXPECT_EQ(aux.m_dwTxType, 1u);
    EXPECT_EQ(aux.m_wTxCode, 0xFFFF);
    EXPECT_EQ(aux.m_stationery.m_nStorage, -1);
    EXPECT_EQ(aux.m_signatures[0].m_wFirstPage, 0xFFFF);
    EXPECT_EQ(aux.m_signatures[0].m_bFlag, 1);
    EXPECT_EQ(aux.GetTheme(), nullptr);
}

TEST(TXAuxData, SplashTextKeepsItsRoom) {
    CTXAuxData aux;
    EXPECT_FALSE(aux.SetSplashText(nullptr));
    // A text that is too long is shortened and still accepted: 600 characters go in, 511 stay and
    // the answer is true. Only the null pointer is refused.
    EXPECT_TRUE(aux.SetSplashText(std::string(600, 's').c_str()));
    EXPECT_EQ(aux.m_strSplashText.size(), 511u);
    EXPECT_TRUE(aux.m_bHasSplashText);
}

TEST(TXAuxData, ResetClearsOnlyTheFirstFourSignaturesAndTheCount) {
    CTXAuxData aux;
    // All entries get an id, so that entries 3 and 4 show both sides of the boundary: the fourth
    // is emptied, while the fifth keeps its id although the count is back at 0.
    for (auto& signature : aux.m_signatures) signature.m_strSignerID = "ID";
    aux.m_nSignatureCount = 8;
    aux.Reset();
    EXPECT_EQ(aux.m_nSignatureCount, 0);
    EXPECT_TRUE(aux.m_signatures[3].m_strSignerID.empty());
    EXPECT_EQ(aux.m_signatures[4].m_strSignerID, "ID");
}

TEST(TXAuxData, ObjectsAreCutOutOfRtfAndReplacedByIndex) {
    CTXAuxData aux;
    // The first object holds a nested group and an escaped closing brace, neither of which may end
    // it. The "\pict" group has to stay in the text, while "\object" and "\picture" groups are cut
    // out. Each leaves its outer braces behind, with the tag between them.
    std::string rtf = "{\\rtf1 A{\\object {\\nested x}\\} y}B{\\pict kept}{\\picture p}C";
    const std::size_t length = aux.ExtractObjects(rtf, TXOBJ_COVERPAGE);
    EXPECT_EQ(rtf, "{\\rtf1 A{<OBJECT>}B{\\pict kept}{<OBJECT>}C");
    EXPECT_EQ(length, rtf.size() + 1);
    ASSERT_EQ(aux.m_objects.size(), 2u);
    const STXAuxObject* first = aux.FindObject(TXOBJ_COVERPAGE, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->m_data.begin(), first->m_data.end()), "\\object {\\nested x}\\} y");

    // The same kind and index replaces the entry.
    aux.AddObject({'n', 'e', 'w'}, TXOBJ_COVERPAGE, 1);
    ASSERT_EQ(aux.m_objects.size(), 2u);
    EXPECT_EQ(aux.FindObject(TXOBJ_COVERPAGE, 1)->m_data, (std::vector<std::uint8_t>{'n', 'e', 'w'}));

    // Only objects whose text is present are written.
    EXPECT_EQ(aux.CountWritableObjects(), 0u);
    aux.m_coverPageRTF.Set(rtf);
    EXPECT_EQ(aux.CountWritableObjects(), 2u);

    // Putting them back restores the text.
    std::size_t capacity = rtf.size();
    // The capacity handed in is the size of the shortened text, yet the restored one is 10
    // characters longer: 23 replace the 8 of the first tag and 3 the 8 of the second. Objects have
    // to come back whole all the same.
    aux.InstantiateFields(rtf, capacity, TXOBJ_COVERPAGE);
    EXPECT_EQ(rtf, "{\\rtf1 A{\\object {\\nested x}\\} y}B{\\pict kept}{new}C");
}

TEST(TXAuxData, LoadingAMissingSheetKeepsTheStoredOne) {
    const auto folder = testsupport::makeTempDir("rtf");
    testsupport::writeFile(folder / "Cover.rtf", "{\\rtf1 Cover {\\object o}}");
    CTXAuxData aux;
    // Loading runs the object extraction as well, and the record keeps the file's name without its
    // folder.
    ASSERT_TRUE(aux.LoadCoverPageRTF((folder / "Cover.rtf").c_str()));
    EXPECT_EQ(aux.m_coverPageRTF.text, "{\\rtf1 Cover {<OBJECT>}}");
    EXPECT_EQ(aux.m_strCoverPageFile, "Cover.rtf");
    // While a sheet is held, a missing file is not a failure: the answer stays true and the text
    // is left as it was.
    EXPECT_TRUE(aux.LoadCoverPageRTF((folder / "Gone.rtf").c_str()));
    EXPECT_EQ(aux.m_coverPageRTF.text, "{\\rtf1 Cover {<OBJECT>}}");
    // A copy prepared for field tags is not kept.
    aux.m_coverPageRTF.capacity += 100;
    EXPECT_FALSE(aux.LoadCoverPageRTF((folder / "Gone.rtf").c_str()));
    EXPECT_FALSE(aux.m_coverPageRTF.IsPresent());
}

TEST(TXAuxData, FieldTagsAreReplacedByTheirValues) {
    CTXAuxData aux;
    aux.m_strWitness = "Marisol Quenby";
    aux.m_strCaseName = "Vesey v. Coldmere";
    aux.m_strCaseNumber = "CV-17";
    // The date is packed into one word: the year in the upper 16 bits, then a byte for the month
    // and one for the day, here 7 April 2023.
    aux.m_dwTxDate = (2023u << 16) | (4u << 8) | 7u;
    aux.m_nPageCount = 12;
    aux.m_nFirstPage = 1;
    aux.m_nLastPage = 12;
    aux.m_dwStatus = CTXAuxData::kStatusDraft;

    struct Case {
        const char* text;
        std::string expected;
    };
    // Tag names match in either case. A "<NAME?text>" tag gives its text only when the status
    // applies, so the draft text shows and the sealed one does not. Left unclosed, as in
    // "<SIGNED?never", it takes the rest with it, while an unknown tag stays as typed. An object
    // tag with no stored object ends the text at once.
    const Case cases[] = {
        {"Deposition of <WITNESS> taken", "Deposition of Marisol Quenby taken"},
        {"<witness>", "Marisol Quenby"},
        {"<CASENAME> (<CASENUM>)", "Vesey v. Coldmere (CV-17)"},
        {"<DATE> / <DATETEXT>", "4/7/2023 / April 7, 2023"},
        {"Page <FIRSTPAGE>-<LASTPAGE> of <PAGECOUNT>", "Page 1-12 of 12"},
        {"<DRAFT?DRAFT COPY>!", "DRAFT COPY!"},
        {"<DRAFT?>x", "x"},
        {"<SEALED?SEALED> open", " open"},
        {"<SIGNED?never", ""},
        {"a <NOTATAG> b", "a <NOTATAG> b"},
        {"<TODAY> <NUMERICSLASH>", Today("%#m-%#d-%Y") + " " + Today("%#m/%#d/%Y")},
        {"<DATECAPTEXT>", Today("%B %#d, %Y")},
        {"<OBJECT> ends a text without objects", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string expected = c.expected;
        // Today cannot give capitals, so the expected month name is raised here, turning "April"
        // into "APRIL".
        if (std::string(c.text) == "<DATECAPTEXT>")
            for (char& ch : expected) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(Expand(aux, c.text), expected);
    }

    // A record without a date falls back to the current day, in the same slashed form.
    aux.m_dwTxDate = 0;
    EXPECT_EQ(Expand(aux, "<DATE>"), Today("%#m/%#d/%Y"));
}

TEST(TXAuxData, FieldsStopWhereTheRoomEnds) {
    CTXAuxData aux;
    // After the 120 leading characters this value would need 140 in a room of 127. It is not cut
    // to the 7 that are left: the result ends where the tag began, and the tail goes too.
    aux.m_strCaseName = std::string(20, 'C');
    const std::string lead(120, 'x');
    // The tag's value would pass the room: it and everything after it are dropped.
    EXPECT_EQ(Expand(aux, lead + "<CASENAME> tail"), lead);
    // A date needs its full room even when its text is shorter.
    EXPECT_EQ(Expand(aux, std::string(120, 'y') + "<TODAY>z"), std::string(120, 'y'));
    // Ordinary characters stop at the room.
    EXPECT_EQ(Expand(aux, std::string(200, 'z')).size(), 127u);
}

TEST(TXAuxData, InstantiateFieldsIntoFillsACopyWithAProfile) {
    CTXAuxData aux;
    aux.m_strWitness = "Anselm Brightwater";
    aux.m_hdrFtr.SetLine(0, "own <WITNESS>", "", "");
    aux.m_strDocLevelNote = "Note on <WITNESS>";
    // Two objects in one sheet show that each tag gets its own object back, in the original order.
    std::string cover = "{\\rtf1 <WITNESS>{\\object first}{\\object second}}";
    aux.ExtractObjects(cover, TXOBJ_COVERPAGE);
    aux.m_coverPageRTF.Set(cover);

    CTXAuxData copy;
    // With no profile the header lines come from the record itself. The tags are filled with the
    // source's values, but those values are not copied, so the target's witness stays empty.
    ASSERT_TRUE(aux.InstantiateFieldsInto(copy, nullptr));
    EXPECT_EQ(copy.m_hdrFtr.m_strLeft[0], "own Anselm Brightwater");
    EXPECT_EQ(copy.m_strDocLevelNote, "Note on Anselm Brightwater");
    EXPECT_EQ(copy.m_coverPageRTF.text, "{\\rtf1 Anselm Brightwater{\\object first}{\\object second}}");
    EXPECT_TRUE(copy.m_strWitness.empty());  // other members stay the target's

    // Given a profile, the lines are taken from it in place of the record's own, while the witness
    // name still comes from the record.
    CHdrFtr profile("Software\\Test", "HdrFtr", "");
    profile.SetLine(0, "<WITNESS> left", "center", "");
    CTXAuxData withProfile;
    ASSERT_TRUE(aux.InstantiateFieldsInto(withProfile, &profile));
    EXPECT_EQ(withProfile.m_hdrFtr.m_strLeft[0], "Anselm Brightwater left");
    EXPECT_EQ(withProfile.m_hdrFtr.m_strCenter[0], "center");

    // A record can be filled into itself.
    ASSERT_TRUE(aux.InstantiateFieldsInto(aux, nullptr));
    EXPECT_EQ(aux.m_strDocLevelNote, "Note on Anselm Brightwater");
}

// Two rows of two RGB pixels, top row first: red and green, then blue and white. Four different
// colours make a flipped row order or swapped channels visible.
std::vector<std::uint8_t> SmallTiff() {
    const std::string bytes = testsupport::rgbTiff(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    return {bytes.begin(), bytes.end()};
}

TEST(TXAuxData, SignatureBitmapIsDecodedFromItsTiffOnce) {
    CTXAuxData aux;
    aux.m_nPictureCount = 1;
    aux.m_pictures[0].m_nState = 0;
    aux.m_pictures[0].m_tiff = SmallTiff();
    const DibBlock* dib = aux.GetSignatureBitmap(0);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(aux.m_pictures[0].m_nWidth, 2);
    EXPECT_EQ(aux.m_pictures[0].m_nHeight, 2);
    const DibInfoHeader header = DibInfoHeader::FromBytes(dib->data());
    EXPECT_EQ(header.width, 2);
    EXPECT_EQ(header.height, 2);
    // Bottom row first, pixels blue, green, red: the bottom-left pixel is the blue one.
    const std::uint8_t* bits = GetDIBPixelBits(*dib);
    EXPECT_EQ(bits[0], 255);
    EXPECT_EQ(bits[2], 0);
    // Getting the same pointer back shows that the decoded bitmap is kept in the record and not
    // built again.
    EXPECT_EQ(aux.GetSignatureBitmap(0), dib);

    // An index at or past the count gives null. Once the count covers it, three bytes that are no
    // TIFF give null as well.
    EXPECT_EQ(aux.GetSignatureBitmap(1), nullptr);
    aux.m_nPictureCount = 2;
    aux.m_pictures[1].m_tiff = {1, 2, 3};
    EXPECT_EQ(aux.GetSignatureBitmap(1), nullptr);
}

// Signature pictures in the layouts writers give them, strips and tiles, each photometric the
// RGBA road reads: a picture of 20 x 12 pixels whose left half is one colour and right half
// another, read back at three corners (the right ones in a tile of their own when tiled).
TEST(TXAuxData, SignaturePicturesOfEveryLayoutAreDecoded) {
    // A null handler silences libtiff's warnings. The call returns the handler it replaced, which
    // is put back at the end of the test.
    const TIFFErrorHandler quiet = TIFFSetWarningHandler(nullptr);
    using testsupport::TiffLayout;
    const auto layout = [](std::uint16_t samples, std::uint16_t bits, std::uint16_t photometric,
                           std::uint16_t compression) {
        TiffLayout layout;
        layout.width = 20;
        layout.height = 12;
        layout.samples = samples;
        layout.bits = bits;
        layout.photometric = photometric;
        layout.compression = compression;
        // Twelve rows in strips of five leave a last strip of only two rows, so a short strip is
        // read too.
        layout.rowsPerStrip = 5;
        return layout;
    };
    const TiffLayout bilevel = layout(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
    const TiffLayout grey = layout(1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW);
    const TiffLayout rgb = layout(3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE);
    const TiffLayout wide = layout(3, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE);
    TiffLayout tiled = layout(3, 8, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE);
    // Tiles of 16 cover the 20 columns with two tiles, the second holding just four picture
    // columns; x = 19 falls into that one.
    tiled.tileSide = 16;
    TiffLayout rawTiles = rgb;
    rawTiles.tileSide = 16;
    TiffLayout planes = layout(3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW);
    planes.planar = PLANARCONFIG_SEPARATE;
    TiffLayout alpha = layout(4, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE);
    alpha.extraSamples = {EXTRASAMPLE_UNASSALPHA};
    TiffLayout palette = layout(1, 4, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS);
    // A 4-bit palette has 16 entries, stored as 16 reds, 16 greens and 16 blues, so the blue of
    // entry 2 is at 32 + 2.
    palette.colormap.assign(48, 0);
    palette.colormap[1] = 0xFFFF;       // entry 1 red
    palette.colormap[32 + 2] = 0xFFFF;  // entry 2 blue
    const TiffLayout inks = layout(4, 8, PHOTOMETRIC_SEPARATED, COMPRESSION_NONE);
    const std::vector<unsigned> dark = {10, 20, 30}, light = {200, 150, 100};
    // The same colours in hexadecimal: 10, 20, 30 are 0A, 14, 1E and 200, 150, 100 are C8, 96, 64.
    // The 16-bit case uses each value times 257, as 10 becomes 2570, which scales back to the same
    // bytes.
    const std::uint32_t darkRgb = 0x0A141E, lightRgb = 0xC89664;
    const struct {
        const char* name;
        TiffLayout layout;
        std::vector<unsigned> left, right;  // the samples of each half
        std::uint32_t leftRgb, rightRgb;
    } cases[] = {
        {"bilevel, Group 4", bilevel, {0}, {1}, 0xFFFFFF, 0},
        {"grey, LZW", grey, {0x40}, {0xC0}, 0x404040, 0xC0C0C0},
        {"palette, PackBits", palette, {1}, {2}, 0xFF0000, 0x0000FF},
        {"RGB", rgb, dark, light, darkRgb, lightRgb},
        {"RGB of 16 bits", wide, {2570, 5140, 7710}, {51400, 38550, 25700}, darkRgb, lightRgb},
        {"RGB with alpha", alpha, {10, 20, 30, 255}, {200, 150, 100, 255}, darkRgb, lightRgb},
        {"RGB in planes", planes, dark, light, darkRgb, lightRgb},
        {"RGB in tiles", tiled, dark, light, darkRgb, lightRgb},
        {"RGB in uncompressed tiles", rawTiles, dark, light, darkRgb, lightRgb},
        {"CMYK", inks, {0, 0, 0, 0}, {0, 255, 255, 0}, 0xFFFFFF, 0xFF0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = testsupport::tiffOf(
            c.layout,
            [&](std::uint32_t x, std::uint32_t, unsigned s) { return (x < 10 ? c.left : c.right)[s]; });
        ASSERT_FALSE(bytes.empty());
        CTXAuxData aux;
        aux.m_nPictureCount = 1;
        aux.m_pictures[0].m_tiff.assign(bytes.begin(), bytes.end());
        const DibBlock* dib = aux.GetSignatureBitmap(0);
        ASSERT_NE(dib, nullptr);
        DibCanvas canvas;
        // DibToCanvas takes ownership of the block it is given, and this one belongs to the
        // record, so a copy is passed.
        ASSERT_TRUE(DibToCanvas(std::make_unique<DibBlock>(*dib), canvas));
        ASSERT_EQ(canvas.width, 20);
        ASSERT_EQ(canvas.height, 12);
        EXPECT_EQ(canvas.pixel(0, 0), c.leftRgb);
        EXPECT_EQ(canvas.pixel(19, 0), c.rightRgb);
        EXPECT_EQ(canvas.pixel(19, 11), c.rightRgb);
    }
    TIFFSetWarningHandler(quiet);
}

// The growth of this process's peak memory, in kB, while `run` runs, and what it answers; measured
// in a child of its own, whose peak starts where it is forked.
std::pair<long, bool> PeakGrowthOf(const std::function<bool()>& run) {
    int channel[2];
    if (::pipe(channel) != 0) return {-1, false};
    const pid_t child = ::fork();
    if (child < 0) return {-1, false};
    if (child == 0) {
        ::close(channel[0]);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        // The peak never goes down, so the difference of two readings is what `run` added at its
        // highest point, even if it has freed the memory since.
        const long before = usage.ru_maxrss;
        const bool answer = run();
        ::getrusage(RUSAGE_SELF, &usage);
        const long result[2] = {usage.ru_maxrss - before, answer ? 1 : 0};
        // The child leaves through _exit, so neither the exit handlers nor the buffered output
        // inherited from the test process run a second time.
        const bool written = ::write(channel[1], result, sizeof result) == sizeof result;
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    long result[2] = {-1, -1};
    // The parent has closed its own write end by now; otherwise a child that died without writing
    // would leave this read waiting for ever.
    const bool read = ::read(channel[0], result, sizeof result) == sizeof result;
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, false};
    return {result[0], result[1] == 1};
}

// Signature pictures of 125 bytes whose directories ask libtiff for gigabytes are refused before
// libtiff reads them: the process grows by a few megabytes at most. Read, 58,113 samples a pixel
// took 930 MB for its strip; 16,384 x 16,384 pixels of eight 16-bit samples 5.25 GB and two
// minutes of CPU, the same of plain grey 1.84 GB (a strip of the picture's samples and the raster).
TEST(TXAuxData, ASignaturePictureAskingForGigabytesIsRefusedWithinAFewMegabytes) {
    const struct {
        const char* name;
        std::string tiff;
    } cases[] = {
        {"58,113 samples a pixel", testsupport::manySamplesTiff()},
        {"16,384 x 16,384 pixels of eight 16-bit samples",
         testsupport::declaredTiff(16384, 16384, 8, 16, PHOTOMETRIC_RGB)},
        {"16,384 x 16,384 grey pixels",
         testsupport::declaredTiff(16384, 16384, 1, 8, PHOTOMETRIC_MINISBLACK)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.tiff.size(), 125u);
        const auto [grown, decoded] = PeakGrowthOf([&c] {
            // Set inside the child, so the handlers of the test process itself stay as they are.
            TIFFSetWarningHandler(nullptr);
            TIFFSetErrorHandler(nullptr);
            CTXAuxData aux;
            aux.m_nPictureCount = 1;
            aux.m_pictures[0].m_tiff.assign(c.tiff.begin(), c.tiff.end());
            return aux.GetSignatureBitmap(0) != nullptr;
        });
        std::printf("%s: the refused picture grew the process by %ld kB\n", c.name, grown);
        // Checked first, because a child that failed also reports false and would otherwise pass
        // for a refused picture.
        ASSERT_GE(grown, 0) << "the child did not answer";
        EXPECT_LT(grown, 8 * 1024) << "kB";
        EXPECT_FALSE(decoded);
    }
}

// A signature picture of as many pixels as a signature may have is read; one row more is refused,
// and libtiff's error handler is told why.
TEST(TXAuxData, ASignaturePictureIsReadUpToItsPixelBound) {
    testsupport::TiffErrorsHeard reported;
    // Pins the bound to 2048 x 2048 = 4194304, the number the refusal message below has to
    // contain.
    ASSERT_EQ(CTXAuxData::kMaxSignaturePixels, 2048u * 2048u);
    testsupport::TiffLayout grey;
    grey.width = grey.height = grey.rowsPerStrip = 2048;
    grey.samples = 1;
    grey.photometric = PHOTOMETRIC_MINISBLACK;
    grey.compression = COMPRESSION_LZW;
    // One black pixel in the top right corner of a white picture: finding it there, with a white
    // neighbour, shows that the largest picture is read in full and not mirrored or turned over.
    const std::string largest = testsupport::tiffOf(
        grey, [](std::uint32_t x, std::uint32_t y, unsigned) { return x == 2047 && y == 0 ? 0 : 0xFF; });
    ASSERT_FALSE(largest.empty());
    CTXAuxData aux;
    aux.m_nPictureCount = 2;
    aux.m_pictures[0].m_tiff.assign(largest.begin(), largest.end());
    // One row more makes 2048 x 2049 = 4196352 pixels, just past the bound.
    const std::string taller = testsupport::declaredTiff(2048, 2049, 1, 8, PHOTOMETRIC_MINISBLACK);
    aux.m_pictures[1].m_tiff.assign(taller.begin(), taller.end());

    const DibBlock* dib = aux.GetSignatureBitmap(0);
    ASSERT_NE(dib, nullptr) << reported.text();
    DibCanvas canvas;
    ASSERT_TRUE(DibToCanvas(std::make_unique<DibBlock>(*dib), canvas));
    ASSERT_EQ(canvas.width, 2048);
    ASSERT_EQ(canvas.height, 2048);
    EXPECT_EQ(canvas.pixel(2047, 0), 0u);
    EXPECT_EQ(canvas.pixel(2046, 0), 0xFFFFFFu);
    EXPECT_EQ(aux.GetSignatureBitmap(1), nullptr);
    EXPECT_NE(reported.text().find("2048 x 2049 pixels: more than the 4194304 a picture may have here"),
              std::string::npos)
        << reported.text();
}

}  // namespace
