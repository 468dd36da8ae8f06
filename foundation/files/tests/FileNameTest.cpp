/*
 * Checks how a path string is split into root, directory, title and extension, edited part by part
 * and joined again. Most tests run a table of inputs and expected results, mixing drive paths, UNC
 * shares, relative paths and slash paths. The string work needs no real files. The last test does:
 * it looks up a file in a temporary folder under a name with other case and a backslash.
 */
#include <gtest/gtest.h>

#include "foundation/files/XFileName.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// One path and the parts it must split into. For C:\Data\Case\file.ptx these are "C:",
// "\Data\Case", "file" and ".ptx".
struct SplitCase {
    const char* path;
    // Either a drive with its colon or a whole \\server\share, without a separator at the end.
    const char* root;
    const char* directory;
    const char* title;
    // Includes the dot and starts at the last one, so archive.tar.gz gives "archive.tar" and
    // ".gz".
    const char* extension;
    // A bare share counts as relative because no directory follows its root, while
    // /home/user/case.ptx does not, although its root is empty.
    bool relative;
    bool unc;
    bool uncShare;
    // Counts the folders and the file name below the root: Data, Case and file.ptx make 3, a bare
    // root makes 0.
    int levels;
};

}  // namespace

TEST(XFileName, SplitsPathsIntoTheirParts) {
    const SplitCase cases[] = {
        {"C:\\Data\\Case\\file.ptx", "C:", "\\Data\\Case", "file", ".ptx", false, false, false, 3},
        {"\\\\server\\share\\dir\\a.txt", "\\\\server\\share", "\\dir", "a", ".txt", false, true, false, 2},
        {"\\\\server\\share", "\\\\server\\share", "", "", "", true, true, true, 0},
        {"relative\\a.txt", "", "relative", "a", ".txt", true, false, false, 2},
        {"C:\\", "C:", "\\", "", "", false, false, false, 0},
        {"C:\\a\\b\\c.txt", "C:", "\\a\\b", "c", ".txt", false, false, false, 3},
        {"C:\\dir\\archive.tar.gz", "C:", "\\dir", "archive.tar", ".gz", false, false, false, 2},
        {"C:\\dir\\noext", "C:", "\\dir", "noext", "", false, false, false, 2},
        {"/home/user/case.ptx", "", "/home/user", "case", ".ptx", false, false, false, 3},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        XFileName name(c.path);
        EXPECT_EQ(name.GetDrive(), c.root);
        EXPECT_EQ(name.GetDirectory(), c.directory);
        EXPECT_EQ(name.GetTitle(), c.title);
        EXPECT_EQ(name.GetExtension(), c.extension);
        EXPECT_EQ(name.IsRelative(), c.relative);
        EXPECT_EQ(name.IsUNC(), c.unc);
        EXPECT_EQ(name.IsUNCShare(), c.uncShare);
        EXPECT_EQ(name.GetLevelCount(), c.levels);
        // Read after the parts, so it also shows that the getters leave the path unchanged.
        EXPECT_EQ(name.GetFullPath(), c.path);
    }
    XFileName root("C:\\");
    EXPECT_TRUE(root.IsRootDirectory());
    EXPECT_FALSE(XFileName("C:\\a.txt").IsRootDirectory());
}

TEST(XFileName, ReplacesPartsAndRebuilds) {
    // An empty extension keeps the old one, and the drive "d" gains its colon. SetFileName drops a
    // folder in its argument, so x\new.pdf becomes new.pdf. SetPath replaces root and directory
    // but keeps a.txt.
    struct EditCase {
        const char* path;
        // A plain function pointer, so the lambdas in the table must stay without captures.
        void (*edit)(XFileName&);
        const char* expected;
    } cases[] = {
        {"C:\\dir\\a.txt", [](XFileName& n) { n.SetExtension("doc"); }, "C:\\dir\\a.doc"},
        {"C:\\dir\\a.txt", [](XFileName& n) { n.SetExtension(".doc"); }, "C:\\dir\\a.doc"},
        {"C:\\dir\\a.txt", [](XFileName& n) { n.SetExtension(""); }, "C:\\dir\\a.txt"},
        {"C:\\dir\\a.txt", [](XFileName& n) { n.SetTitle("b"); }, "C:\\dir\\b.txt"},
        {"C:\\dir\\a.txt", [](XFileName& n) { n.SetDrive("d"); }, "d:\\dir\\a.txt"},
        {"C:\\dir\\a.txt", [](XFileName& n) { n.SetDrive("\\\\srv\\sh"); }, "\\\\srv\\sh\\dir\\a.txt"},
        {"C:\\dir\\a.txt", [](XFileName& n) { n.SetFileName("x\\new.pdf"); }, "C:\\dir\\new.pdf"},
        {"C:\\dir\\a.txt", [](XFileName& n) { n.SetPath("D:\\other\\\\deep"); }, "D:\\other\\deep\\a.txt"},
        {"C:\\dir", [](XFileName& n) { n.AppendPath("sub\\x.txt"); }, "C:\\dir\\sub\\x.txt"},
        {"C:\\", [](XFileName& n) { n.AppendPath("sub\\x.txt"); }, "C:\\sub\\x.txt"},
        {"C:\\dir", [](XFileName& n) { n.AppendPath("\\x.txt"); }, "C:\\dir\\x.txt"},
        {"C:\\dir", [](XFileName& n) { n.AppendPath(""); }, "C:\\dir"},
        {"/home/u/docs", [](XFileName& n) { n.AppendPath("a.txt"); }, "/home/u/docs/a.txt"},
        {"/home/u/.config", [](XFileName& n) { n.AppendPath("tessaly"); }, "/home/u/.config/tessaly"},
        {"/home/u/a.txt", [](XFileName& n) { n.SetTitle("b"); }, "/home/u/b.txt"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.path);
        XFileName name(c.path);
        // AppendPath treats the whole old path as a folder, even one named .config, and joins with
        // a single separator of the kind the path already uses.
        c.edit(name);
        EXPECT_EQ(name.GetFullPath(), c.expected);
        EXPECT_EQ(name.GetFullPath(), c.expected);  // a second read gives the same path
    }
}

TEST(XFileName, ReadsFoldersLevelsAndDerivedPaths) {
    XFileName name("C:\\a\\b\\c.txt");
    EXPECT_EQ(name.GetLevel(0), "a");
    EXPECT_EQ(name.GetLevel(1), "b");
    EXPECT_EQ(name.GetLevel(2), "c.txt");
    // An index past the last level gives an empty string and does not fail.
    EXPECT_EQ(name.GetLevel(3), "");
    EXPECT_EQ(name.GetFolder(), "C:\\a\\b");
    EXPECT_EQ(name.GetFileName(), "c.txt");
    // The separator after the root stays, so the result still begins with a backslash.
    EXPECT_EQ(name.GetPathWithoutRoot(), "\\a\\b\\c.txt");
    EXPECT_EQ(name.GetPathWithoutExtension(), "C:\\a\\b\\c");
    EXPECT_EQ(XFileName("a.txt").GetPathWithoutExtension(), "a");
    EXPECT_STREQ(name.GetPath(), "C:\\a\\b\\c.txt");
    EXPECT_STREQ(name.GetClassName(), "XFileName");
    EXPECT_STREQ(XDOSFileName("C:\\x").GetClassName(), "XDOSFileName");
}

TEST(XFileName, ValidRootsPerFlavour) {
    // The drive class and the UNC class each accept their own kind of root. In these cases
    // XFileName is valid exactly where one of them is.
    struct RootCase {
        const char* path;
        bool dosValid, uncValid, fileNameValid;
    } cases[] = {
        {"C:\\x.txt", true, false, true},         {"\\\\server\\share\\x.txt", false, true, true},
        {"\\\\server", false, false, false},      {"1:\\x.txt", false, false, false},
        {"relative\\x.txt", false, false, false},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(XDOSFileName(c.path).IsValidPath(), c.dosValid);
        EXPECT_EQ(XUNCFileName(c.path).IsValidPath(), c.uncValid);
        EXPECT_EQ(XFileName(c.path).IsValidPath(), c.fileNameValid);
    }
    XDOSFileName drive("C:\\x");
    // The drive class keeps two characters of what it is given and does not turn the second into a
    // colon.
    drive.SetDrive("efg");
    EXPECT_EQ(drive.GetDrive(), "ef");
}

TEST(XFileName, CollapsesBackslashesAndReplacesInvalidCharacters) {
    // Pairs are reduced in one pass, so three backslashes become two, not one. The pair that opens
    // a UNC path stays, and the result tells whether the text changed.
    struct CollapseCase {
        const char* in;
        const char* out;
        bool changed;
    } cases[] = {
        {"\\\\server\\share", "\\\\server\\share", false},
        {"C:\\a\\\\b", "C:\\a\\b", true},
        {"C:\\a\\\\\\b", "C:\\a\\\\b", true},
        {"ab", "ab", false},
    };
    for (const CollapseCase& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(CollapseBackslashes(text), c.changed) << c.in;
        EXPECT_EQ(text, c.out);
    }
    std::string text = "a:b?c";
    // The result is 5, the length of the text, although two characters were replaced: it must not
    // be read as a count of changes.
    EXPECT_EQ(XBaseFileName::ReplaceInvalidChars(text, '_'), 5);
    EXPECT_EQ(text, "a_b_c");
    // The literal is split because a hex escape takes as many hex digits as follow, and "c" is one
    // of them.
    std::string tab =
        "a\tb\x13"
        "c\x10";
    // The tab and \x13 stay as they are, while \x10 is replaced.
    XBaseFileName::ReplaceInvalidChars(tab, '_');
    EXPECT_EQ(tab,
              "a\tb\x13"
              "c_");
    EXPECT_EQ(GetInvalidFileNameChars().size(), 19u);
}

TEST(XFileName, ChecksTheHostFileSystem) {
    const auto dir = testsupport::makeTempDir("names");
    testsupport::writeFile(dir / "Report.TXT", "x");
    // Takes the write permission away, so that ClearReadOnly has something to restore.
    std::filesystem::permissions(dir / "Report.TXT", std::filesystem::perms::owner_read);
    // The name differs from the file in case and separator, so the lookup has to resolve both.
    XFileName name((dir.string() + "\\report.txt").c_str());
    EXPECT_TRUE(name.Exists());
    EXPECT_TRUE(name.ClearReadOnly());
    EXPECT_NE(std::filesystem::status(dir / "Report.TXT").permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
    // A drive path has no counterpart on this host.
    EXPECT_FALSE(XFileName("C:\\Windows\\win.ini").Exists());
    EXPECT_FALSE(XFileName((dir.string() + "/missing").c_str()).ClearReadOnly());
    XFileName module;
    // The path of the running program itself, which is bound to exist.
    module.SetToModulePath();
    EXPECT_TRUE(module.Exists());
}
