/*
 * Pins down the names and numbers that lead from an id to a file on disk: folder names, the split
 * of word ids over reference files, the list of files in a new build folder, and the codes that
 * mark document-view references. The expected values are written out as literals, so a change in
 * the naming or in the arithmetic shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/indexfiles/IndexFolder.h"

using namespace WordIndexFolder;

TEST(IndexFolder, FolderNamesEndWithTheHostSeparator) {
    EXPECT_EQ(BuildFolder("/idx/item/", 0), "/idx/item/0/");
    EXPECT_EQ(BuildFolder("/idx/item", 12), "/idx/item/12/");
    EXPECT_EQ(WheelFolder("/idx/item/", 0), "/idx/item/wheel.0/");
    EXPECT_EQ(WheelFolder("/idx/item", 3), "/idx/item/wheel.3/");
}

TEST(IndexFolder, ReferenceFilesSplitWordIdsByTheirCounts) {
    struct Case {
        std::uint32_t wordId, wordsPerRawFile, wix, wir;
    };
    // The .wix number is the word id / 256 + 1, so 255 is in file 1 and 256 in file 2. The .wir
    // number is the id / wordsPerRawFile + 1: 255 / 16 + 1 = 16. A count of 0 acts as 1, giving
    // 513 for id 512.
    const Case cases[] = {{1, 16, 1, 1},    {15, 16, 1, 1},   {16, 16, 1, 2},  {255, 16, 1, 16},
                          {256, 16, 2, 17}, {511, 1, 2, 512}, {512, 0, 3, 513}};
    for (const Case& c : cases) {
        EXPECT_EQ(WixFileNumber(c.wordId), c.wix) << c.wordId;
        EXPECT_EQ(WirFileNumber(c.wordId, c.wordsPerRawFile), c.wir) << c.wordId << "/" << c.wordsPerRawFile;
    }
    EXPECT_EQ(WixFileName(2), "2.wix");
    EXPECT_EQ(WirFileName(17), "17.wir");
    EXPECT_EQ(WrdFileName(1), "1.wrd");
    EXPECT_EQ(IdzFileName(10), "10.idz");
    EXPECT_EQ(IdxFileName(4294967295u), "4294967295.idx");
}

TEST(IndexFolder, ANewBuildFolderHoldsThirteenFilesInCreationOrder) {
    const std::vector<std::string> names(std::begin(kNewBuildFolderFiles), std::end(kNewBuildFolderFiles));
    EXPECT_EQ(names,
              (std::vector<std::string>{"login.mtx", "build.mtx", "text.idx", "para.idx", "page.idx",
                                        "vtpage.idx", "lookword.idx", "looktext.idx", "lookpara.idx",
                                        "lookpage.idx", "vtlkpage.idx", "lookdoc.idx", "lookvtim.idx"}));
}

TEST(IndexFolder, DocumentViewReferencesCarryTheirKindsReservedCode) {
    using NDocumentsTbl::EDocType;
    // Indexed by the kind's number: kinds 3, 4 and 5 have a code, the others 0.
    const std::uint32_t codes[] = {0, 0, 0, 0xFFFF0000, 0xFFFE0000, 0xFFFD0000, 0, 0, 0};
    for (int kind = 0; kind <= 8; ++kind)
        EXPECT_EQ(ReservedCode(static_cast<EDocType>(kind)), codes[kind]) << kind;

    struct Case {
        std::uint32_t secondPoint;
        bool reserved;
    };
    // The upper 16 bits decide: 0xFFFF0005 counts whatever its lower half holds.
    const Case cases[] = {{0xFFFF0005, true},  {0xFFFE0000, true},  {0xFFFD1234, true},
                          {0xFFFC0000, false}, {0x001E0032, false}, {0x00000000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(HasReservedCode(c.secondPoint), c.reserved) << std::hex << c.secondPoint;
}
