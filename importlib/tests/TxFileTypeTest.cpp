/*
 * Checks how CTxFileTypes sorts an input file into a numeric type, words the refusal of a file it
 * can't take, decides which files may be imported together, and sets the capitals of a name. The
 * type tests need real files, because the answer rests on the extension for some and on the bytes
 * for others, so write() puts each sample on disk and hands its path to the call. A type of -1
 * means refused, while 0 is an ordinary type. The tests on groups of files pass in their own type
 * function and so mostly work with names alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/files/XErrHandler.h"
#include "importlib/wizard/TxFileType.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace {

// Ends in a line break, so whatever a sample appends is the first thing after the declaration,
// which is what the .xml cases turn on.
const std::string kDecl = "<?xml version=\"1.0\"?>\n";

// The static directory is made on the first call and shared by every later one, so a name used
// twice means the same file. Samples that must exist side by side need different names.
std::string write(const std::string& name, const std::string& bytes) {
    static const std::filesystem::path dir = testsupport::makeTempDir("types");
    const auto path = dir / name;
    testsupport::writeFile(path, bytes);
    return path.string();
}

}  // namespace

TEST(TxFileType, DetectsTypesByNameAndContent) {
    std::string spoiled = txtest::buildOneLinePages({"Q. Where were you?"}, {});
    // XOR with a value other than zero is sure to change the byte, and the length stays the same.
    // "bad.ptx" therefore differs from "good.ptx" in content alone, yet must give -1 instead of 1.
    spoiled[spoiled.size() / 2] ^= 0x5A;
    std::string textWithNul(5000, 'a');
    // The two offsets bracket how far the plain text check looks: a NUL at 4095, the last of the
    // first 4,096 bytes, turns the file down, while one at 4097 goes unnoticed and the file counts
    // as text, type 5.
    textWithNul[4095] = '\0';
    std::string textWithLateNul(5000, 'a');
    textWithLateNul[4097] = '\0';
    const std::string dir = (testsupport::makeTempDir("types") / "folder").string();
    // The directory has to exist for the row that passes it as input. Nothing is written into it,
    // so the "missing.dat" row names a file that isn't there.
    std::filesystem::create_directories(dir);

    // Rows with empty or meaningless bytes show that the extension alone decides, in capitals or
    // not: an empty "brief.RTF" is 18. "Bundle.XML" is 2 even when empty, whereas the other .xml
    // names are told apart by what follows the declaration.
    struct Case {
        std::string path;
        int type;
    } const cases[] = {
        {write("notes.PRN", "text"), 5},
        {write("depo.vol", "text"), 5},
        {write("clip.vid", "\x01\x02"), 5},
        {write("report.docx", ""), 17},
        {write("brief.RTF", ""), 18},
        {write("pack.tvx", ""), 0},
        {write("Bundle.XML", ""), 2},
        {write("case.pcf", ""), 14},
        {write("cases.mdb", ""), 15},
        {write("old.wlx", "text"), -1},
        {write("good.ptx", txtest::buildOneLinePages({"Q. Where were you?"}, {})), 1},
        {write("bad.ptx", spoiled), -1},
        {write("bom.xml", "\xEF\xBB\xBF" + kDecl + "<Transcript/>"), -1},
        {write("comment.xml", kDecl + "<!-- c --><Transcript/>"), -1},
        {write("doctype.xml", kDecl + "<!DOCTYPE Transcript SYSTEM \"t.dtd\"><Transcript/>"), 6},
        {write("vivuri.xml", kDecl + "<!DOCTYPE Vivuri><Vivuri/>"), 6},
        // The transcript summary the viewer saves ("Vivuri XML File").
        {write("summary.xml", kDecl + "<!DOCTYPE BinderTranscriptInfo SYSTEM \"bndr2001_02_12.dtd\" >\r\n"),
         6},
        {write("binder.xml", kDecl + "<BinderTranscriptInfo>"), -1},
        {write("bare.xml", kDecl + "<Transcript>"), 9},
        {write("attr.xml", kDecl + "<Transcript Date=\"1/2/2003\">"), 9},
        {write("legal.xml", kDecl + "<Doc xmlns=\"" + std::string(kXmlLegalNamespacePrefix) + "court/1.0\">"),
         10},
        {write("prefixed.xml", kDecl + "<Doc xmlns:x=\"" + std::string(kXmlLegalNamespacePrefix) + "\">"),
         -1},
        {write("noclose.xml", "<?xml version"), -1},
        {write("nul4095", textWithNul), -1},
        {write("nul4097", textWithLateNul), 5},
        {write("empty", ""), -1},
        {"/", -1},
        {dir, -1},
        // The extension decides before the content: ".txt2" is read as ".txt".
        {write("notes.txt2", "\x01"), 5},
        {dir + "/missing.dat", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(CTxFileTypes::_TxFileType(c.path.c_str()), c.type) << c.path;
}

// A refused input says why, the second part of its refusal.
TEST(TxFileType, RefusalsSayWhy) {
    // An excerpt quoted in a reason stays on one line: the CR and LF inside the comment each
    // become a blank, which gives the two blanks in "a  note". The "why.dat" sample passes its
    // length of 5, since a string built from the bare literal would stop at the NUL. An accepted
    // file has an empty reason.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {write("why-bom.xml", "\xEF\xBB\xBF" + kDecl + "<Transcript/>"),
         "It does not begin with an XML declaration (\"<?xml version\")."},
        {write("why-other.xml", kDecl + "<!-- a\r\nnote --><Transcript/>"),
         "Its XML declaration is followed by \"<!-- a  note -->\", where a transcript document (a "
         "Transcript, BinderTranscriptInfo or Vivuri document type, or a Transcript element) or an xmlLegal "
         "document was expected."},
        {write("why-nothing.xml", kDecl), "Nothing follows its XML declaration."},
        {write("why-open.xml", "<?xml version"), "Its XML declaration does not end."},
        {write("why.wlx", "text"), "Word lists (.wlx) are not transcripts."},
        {write("why.dat", std::string("ab\0cd", 5)),
         "Its extension is none the import reads, and it is not plain text: it holds control characters or "
         "nothing at all."},
        {write("fine.xml", kDecl + "<!DOCTYPE Transcript SYSTEM \"t.dtd\"><Transcript/>"), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CTxFileTypes::RefusalReason(c.path.c_str()), c.reason) << c.path;
    // Index 4 is the "why.wlx" row, so a row added above it must move this index. The first
    // argument is the name shown to the user, the second the path that is looked at.
    EXPECT_EQ(CTxFileTypes::NotValidText("why.wlx", cases[4].path),
              "The file why.wlx is not a valid transcript file.\n\nWord lists (.wlx) are not transcripts.");
}

// The same path is asked about twice, so an answer remembered from the first call must not be
// given for the new content. The added byte makes the size differ too, even if both writes fall
// within one tick of the file clock.
TEST(TxFileType, IntactAnswerFollowsChangesToTheFile) {
    const std::string good = txtest::buildOneLinePages({"A. Yes."}, {});
    const std::string path = write("changing.ptx", good);
    EXPECT_EQ(CTxFileTypes::_TxFileType(path.c_str()), 1);
    std::string spoiled = good;
    spoiled[spoiled.size() / 2] ^= 0x5A;
    spoiled += "x";
    testsupport::writeFile(path, spoiled);
    EXPECT_EQ(CTxFileTypes::_TxFileType(path.c_str()), -1);
}

TEST(TxFileType, WhichFilesGoTogether) {
    // The dot is optional and case is ignored, but the extension must match as a whole: "pt" and
    // ".ptz" both fail.
    for (const char* ext : {"PTF", ".ptx", "xml", ".EXE"})
        EXPECT_TRUE(CTxFileTypes::CanImportWithOthers(ext)) << ext;
    for (const char* ext : {"txt", "", ".ptz", "pt"})
        EXPECT_FALSE(CTxFileTypes::CanImportWithOthers(ext)) << ext;

    // Sets only the path and the display name, to the same text; everything else keeps its
    // default.
    auto records = [](std::initializer_list<const char*> names) {
        std::vector<CTxImportData> out;
        for (const char* n : names) {
            out.emplace_back();
            out.back().m_sInputFile = n;
            out.back().m_sFileName = n;
        }
        return out;
    };
    // Takes the type from the ending alone, so the names used with it need not exist on disk.
    auto byName = [](const char* path) {
        const std::string p = path;
        return p.ends_with(".ptx") ? 1 : p.ends_with(".ptf") ? 4 : p.ends_with(".xml") ? 6 : 5;
    };
    EXPECT_TRUE(CTxFileTypes::CanImportTogether(records({"a.ptx", "b.ptf", "c.xml"}), byName));
    EXPECT_FALSE(CTxFileTypes::CanImportTogether(records({"a.ptx", "b.txt"}), byName));
    EXPECT_TRUE(CTxFileTypes::CanImportTogether(records({"b.txt"}), byName));

    EXPECT_EQ(CTxFileTypes::RefusalText(records({"a.ptx", "b.txt"}), 1, byName),
              std::string(kMsgCannotImportTogether));
    EXPECT_EQ(CTxFileTypes::RefusalText(records({"a.ptx", "b.ptf"}), 1, byName), "");
    EXPECT_EQ(CTxFileTypes::RefusalText(records({"x.pcf"}), 14, byName), std::string(kMsgCaseFile));
    // For type -1 the reason comes from the file itself, so this one is really written. The
    // display name is then set apart from the path, and the message must show the short name.
    const std::string bad = write("bad2.ptx", "not a container");
    auto one = records({bad.c_str()});
    one[0].m_sFileName = "bad2.ptx";
    EXPECT_EQ(
        CTxFileTypes::RefusalText(one, -1, byName),
        "The file bad2.ptx is not a valid transcript file.\n\nIt is no intact transcript: it is damaged "
        "(its check sum does not match) or it is another kind of file.");
    EXPECT_EQ(CTxFileTypes::RefusalText(records({"/nowhere/x.ptx"}), -1, byName), kMsgInputMissing);
    EXPECT_EQ(CTxFileTypes::RefusalText(records({"/"}), -1, byName), kMsgInputIsDirectory);

    // The refusal is left in the error state that XErrGetErrorName reads, so it is cleared
    // afterwards to keep it out of later tests.
    CTxFileTypes::RecordRefusal(kMsgInputMissing);
    EXPECT_STREQ(XErrGetErrorName(), "WZM_INVALIDENVELOPE");
    XErrClearError();
}

TEST(TxFileType, ProperCaseNameWord) {
    // Only some words in capitals are lowered: "SMITH" becomes "Smith", but "XIV" and "NATO" stay.
    // "MCDONALD" gets a second capital after "Mc", while "MC" has no letter left to raise. The
    // letter after an apostrophe is lowered, and "usa" is not raised.
    struct Case {
        const char* word;
        const char* result;
    } const cases[] = {
        {"O'BRIEN", "O'brien"},
        {"MCDONALD", "McDonald"},
        {"McDonald", "McDonald"},
        {"XIV", "XIV"},
        {"usa", "usa"},
        {"NATO", "NATO"},
        {"OF", "of"},
        {"To", "to"},
        {"", ""},
        {"SMITH", "Smith"},
        {"Smith", "Smith"},
        {"MC", "Mc"},
    };
    for (const Case& c : cases) EXPECT_EQ(CTxFileTypes::ProperCaseNameWord(c.word), c.result) << c.word;
}
