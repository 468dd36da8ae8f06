/*
 * Packs folders into signed packages, opens them again and checks what is accepted, refused or
 * left on disk. The signature is a digest chained over the members in package order, starting from
 * a lead block that a setting can replace, so tests change members, order or lead block and expect
 * a mismatch. Other tests edit zip headers or data in place, or lower the extraction limits
 * through settings, to reach refusals that do not depend on the signature. An empty folder text
 * makes the reader choose a temporary folder, which Close removes; a folder given by the caller
 * stays.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bundle/package/HashPTZ.h"
#include "bundle/package/PackageSettings.h"
#include "bundle/package/ReaderPTZ.h"
#include "bundle/package/WriterPTZ.h"
#include "bundle/tests/BundleTestSupport.h"
#include "foundation/crypto/Ripemd160.h"
#include "foundation/files/XFileSys.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/zip/ZlibEngine.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using PackageTest = BundleTest;

// Repeats a run of 50 consecutive characters: from 'A' it goes up to 'r' and starts again at index
// 50. As 50 does not divide 64, neighbouring 64-byte blocks differ, so a digest over the wrong
// block is noticed.
std::string bytes(std::size_t count, char first) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>(first + i % 50));
    return text;
}

// Gives the names in archive order. A package that cannot be opened gives an empty list, so the
// caller's comparison fails instead of the helper.
std::vector<std::string> memberNames(const fs::path& package) {
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(package.string().c_str(), "r");
    std::vector<std::string> names;
    for (int i = 0; archive && i < engine.GetEntryCount(archive); ++i)
        names.push_back(engine.GetEntryName(archive, i));
    if (archive) engine.CloseArchive(archive);
    return names;
}

// `index` is the position in the archive, so 0 reads the signature of a package that the writer
// made.
std::string memberText(const fs::path& package, int index) {
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(package.string().c_str(), "r");
    std::vector<std::uint8_t> data;
    engine.ReadWholeEntry(archive, index, data);
    engine.CloseArchive(archive);
    return std::string(data.begin(), data.end());
}

// The compression method of each local header, in file order (0 stored, 8 deflated).
std::vector<int> storageMethods(const fs::path& package) {
    const std::string zip = testsupport::readFile(package);
    std::vector<int> methods;
    // Looks for the signature that begins a local file header; the method is a 16-bit field 8
    // bytes into it. Its low byte is enough to tell 0 from 8.
    for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos;
         at = zip.find("PK\x03\x04", at + 4))
        methods.push_back(static_cast<unsigned char>(zip[at + 8]));
    return methods;
}

// Zip fields are little-endian, so the highest byte is taken first and shifted up: the bytes 10 27
// 00 00 (hex) give 0x2710, which is 10,000. Callers read a 16-bit field by masking the result with
// 0xFFFF.
std::uint32_t get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The reverse of get32: 10,000 is written as the bytes 10 27 00 00 (hex). The four bytes must
// already exist, as the text is not extended.
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Makes a package state another uncompressed size for a member, in its local and central header.
void setStatedSize(const fs::path& package, const std::string& member, std::uint32_t size) {
    std::string zip = testsupport::readFile(package);
    // The end record of a zip takes 22 bytes when the archive has no comment, which must hold for
    // the packages edited here. The offset of the central directory is 16 bytes into that record.
    const std::size_t end = zip.size() - 22;
    std::size_t at = get32(zip, end + 16);
    while (at < end) {
        // Name, extra field and comment follow the fixed part of a central entry; their 16-bit
        // lengths stand at 28, 30 and 32.
        const std::size_t nameLength = get32(zip, at + 28) & 0xFFFF;
        const std::size_t variable =
            nameLength + (get32(zip, at + 30) & 0xFFFF) + (get32(zip, at + 32) & 0xFFFF);
        if (zip.compare(at + 46, nameLength, member) == 0) {
            // The central entry holds the uncompressed size at 24 and the offset of the local
            // header at 42; the local header holds the size at 22. Both are changed so that the
            // two headers agree on the false size.
            put32(zip, at + 24, size);
            put32(zip, get32(zip, at + 42) + 22, size);
        }
        // The fixed part of a central entry is 46 bytes, so this reaches the next entry, or `end`
        // after the last one.
        at += 46 + variable;
    }
    testsupport::writeFile(package, zip);
}

// Changes one byte in the middle of a member's stored data, as damage in place would: the
// member's recorded CRC and sizes stay as written.
void alterMemberData(const fs::path& package, const std::string& member) {
    std::string zip = testsupport::readFile(package);
    const std::size_t end = zip.size() - 22;
    std::size_t at = get32(zip, end + 16);
    while (at < end) {
        const std::size_t nameLength = get32(zip, at + 28) & 0xFFFF;
        const std::size_t variable =
            nameLength + (get32(zip, at + 30) & 0xFFFF) + (get32(zip, at + 32) & 0xFFFF);
        if (zip.compare(at + 46, nameLength, member) == 0) {
            // The data is found through the local header, whose fixed part is 30 bytes. Its own
            // name and extra lengths are used, because the extra field may differ in length from
            // the one in the central directory.
            const std::size_t local = get32(zip, at + 42);
            const std::size_t data =
                local + 30 + (get32(zip, local + 26) & 0xFFFF) + (get32(zip, local + 28) & 0xFFFF);
            // The central entry holds the compressed size at 20, so 200 bytes of data are changed
            // at byte 100. XOR with a value other than zero is certain to change the byte, and the
            // file keeps its length.
            zip[data + get32(zip, at + 20) / 2] ^= 0x5A;
        }
        at += 46 + variable;
    }
    testsupport::writeFile(package, zip);
}

}  // namespace

TEST_F(PackageTest, ShortLastPieceKeepsTheTailOfThePreviousBlock) {
    const std::string member = bytes(100, 'A');
    std::uint32_t state[5];
    std::uint8_t block[64];
    // The chain begins with the lead block, compressed before any byte of a member.
    std::memcpy(block, CHashPTZ::GetDefaultLeadBlock().data(), 64);
    Ripemd160Init(state);
    Ripemd160Compress(state, block);
    std::memcpy(block, member.data(), 64);
    Ripemd160Compress(state, block);
    // The second block: bytes 64-99, then bytes 36-63 of the first block left in place.
    std::memcpy(block, member.data() + 64, 36);
    ASSERT_EQ(0, std::memcmp(block + 36, member.data() + 36, 28));
    Ripemd160Compress(state, block);
    // No bytes remain for the final step, since the short piece was already compressed as a full
    // block.
    Ripemd160Finish(state, nullptr, 0, 0);

    CHashPTZ digest;
    digest.Feed(reinterpret_cast<const std::uint8_t*>(member.data()), member.size());
    EXPECT_EQ(Ripemd160ToHex(state), digest.Finish());
}

// No lead block is stored by this test, so the lookup has to end at the built-in one.
TEST_F(PackageTest, LeadBlockComesFromTheSettingWithTheBuiltInDefault) {
    EXPECT_EQ(CHashPTZ::GetDefaultLeadBlock(), CHashPTZ::GetLeadBlock());
}

namespace {

// Gives the test direct access to the section, so that it can store a lead block text that is
// malformed as well as a valid one.
class PackageSettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "\\Settings\\Package"; }
};

}  // namespace

TEST_F(PackageTest, ConfiguredLeadBlockSignsAndChecksPackages) {
    // The BundleTest fixture does not handle the settings key, so a test that uses settings sets
    // it here and clears it as its last step.
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    const fs::path folder = testsupport::makeTempDir("bundle");
    testsupport::writeFile(folder / "bundle.xml", "<Bundle/>");
    testsupport::writeFile(folder / "Links/a.xml", bytes(100, 'x'));
    const fs::path packages = testsupport::makeTempDir("packages");
    const fs::path withDefault = packages / "default.ptz";
    // Written before the setting is stored, so this package is signed with the built-in lead
    // block.
    ASSERT_EQ(CWriterPTZ::ok, CWriterPTZ::WriteNew(withDefault.string().c_str(), folder.string().c_str()));

    std::string hex;
    // 64 pairs give 128 hex digits, one pair for each byte of the block. Replacing the first four
    // digits makes the first two bytes 0x0F and 0x1E, and the mixed case shows that both spellings
    // of a digit are read.
    for (int i = 0; i < 64; ++i) hex += "A5";
    hex.replace(0, 4, "0f1E");
    PackageSettings().WriteString("SignatureLeadBlock", hex.c_str());
    CHashPTZ::LeadBlock expected;
    expected.fill(0xA5);
    expected[0] = 0x0F;
    expected[1] = 0x1E;
    EXPECT_EQ(expected, CHashPTZ::GetLeadBlock());

    // A package signed with another lead block is refused; one signed with this one opens.
    CReaderPTZ reader;
    std::string extracted;
    EXPECT_EQ(CReaderPTZ::badSignature, reader.Open(withDefault.string().c_str(), extracted, false));
    const fs::path withSetting = packages / "setting.ptz";
    ASSERT_EQ(CWriterPTZ::ok, CWriterPTZ::WriteNew(withSetting.string().c_str(), folder.string().c_str()));
    // A text left in here would be taken as the folder to unpack into, so it is emptied before the
    // reader is to choose one itself.
    extracted.clear();
    EXPECT_EQ(CReaderPTZ::ok, reader.Open(withSetting.string().c_str(), extracted, false));
    reader.Close();
    // The writer's scratch copy beside the package is gone.
    EXPECT_EQ(2, CountEntries(packages));

    // A malformed setting falls back to the built-in block.
    PackageSettings().WriteString("SignatureLeadBlock", "0f1e");
    EXPECT_EQ(CHashPTZ::GetDefaultLeadBlock(), CHashPTZ::GetLeadBlock());
    // The folder text is the caller's folder: one that does not exist yet is made.
    std::string given = (packages / "given").string();
    // The first package opens again because the lead block in use is once more the one it was
    // signed with.
    EXPECT_EQ(CReaderPTZ::ok, reader.Open(withDefault.string().c_str(), given, false));
    // The caller's text comes back with a slash added, so member names can be appended to it
    // directly.
    EXPECT_EQ((packages / "given/").string(), given);
    EXPECT_EQ(bytes(100, 'x'), testsupport::readFile(packages / "given/Links/a.xml"));
    reader.Close();
    // Close leaves the files in a folder that the caller named.
    EXPECT_TRUE(fs::exists(packages / "given/Links/a.xml"));
    SetKvoSettingsKey("");
}

TEST_F(PackageTest, WriterPacksSignatureFirstInPackageOrderAndReaderAcceptsIt) {
    const fs::path folder = testsupport::makeTempDir("bundle");
    for (const char* name : {"bundle.xml", "a.dtd", "b.dtd", "CoverPage.htm", "CoverPageUserInfo.xml",
                             "logo.gif", "photo.jpg", "notes.txt", "Transcripts/t1.ptx", "Transcripts/t2.PTX",
                             "Exhibits/e.pex", "Exhibits/scan.ficache", "Links/t1.xml", "Summaries/s.xml"})
        testsupport::writeFile(folder / name, std::string("content of ") + name + bytes(150, 'a'));
    fs::create_directories(folder / "Video");
    fs::create_directories(folder / "Exhibits/sub");
    // Lies two levels down; the expected list shows that the writer packs files directly inside a
    // known folder but not those in folders below it.
    testsupport::writeFile(folder / "Exhibits/sub/deep.pex", "not packed");

    const fs::path package = testsupport::testRoot() / "out.ptz";
    // WriteNew has to replace a file that already exists at the target path.
    testsupport::writeFile(package, "an older package");
    ASSERT_EQ(CWriterPTZ::ok, CWriterPTZ::WriteNew(package.string().c_str(), folder.string().c_str()));

    // The order is part of the format, since the digest is chained in it. It is not alphabetical:
    // b.dtd comes before a.dtd and t2.PTX before t1.ptx. notes.txt, scan.ficache and the empty
    // Video folder are left out.
    const std::vector<std::string> expected = {"sign.xml",
                                               "bundle.xml",
                                               "b.dtd",
                                               "a.dtd",
                                               "CoverPage.htm",
                                               "CoverPageUserInfo.xml",
                                               "logo.gif",
                                               "photo.jpg",
                                               "Summaries/s.xml",
                                               "Transcripts/t2.PTX",
                                               "Transcripts/t1.ptx",
                                               "Exhibits/e.pex",
                                               "Links/t1.xml"};
    EXPECT_EQ(expected, memberNames(package));
    // Positions 9 to 11 are the two transcripts and the .pex exhibit, which are stored; the rest
    // is deflated. t2.PTX is among the stored ones, so the extension is compared without case.
    EXPECT_EQ((std::vector<int>{8, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 8}), storageMethods(package));

    std::vector<Member> signedMembers;
    // Starts at 1 because the signature does not cover itself. The bytes come from the source
    // folder, not from the package, so the expected digest does not depend on what the writer
    // packed.
    for (std::size_t i = 1; i < expected.size(); ++i)
        signedMembers.emplace_back(expected[i], testsupport::readFile(folder / expected[i]));
    const std::string sign = memberText(package, 0);
    EXPECT_EQ("<Sign>" + DigestOf(signedMembers) + "</Sign>", sign);
    // Position 6 is just after "<Sign>", and the closing tag has none of these letters, so this
    // checks that the writer puts the digest in upper-case hex.
    EXPECT_EQ(sign.find_first_of("abcdef", 6), std::string::npos);

    CReaderPTZ reader;
    std::string extracted;
    ASSERT_EQ(CReaderPTZ::ok, reader.Open(package.string().c_str(), extracted, false));
    EXPECT_EQ('/', extracted.back());
    EXPECT_EQ(testsupport::readFile(folder / "Exhibits/e.pex"),
              testsupport::readFile(extracted + "Exhibits/e.pex"));
    reader.Close();
    // The reader chose this folder itself, so Close removes it together with its contents.
    EXPECT_FALSE(fs::exists(extracted));
}

TEST_F(PackageTest, WriterRefusesAFolderWithoutBundleXml) {
    const fs::path folder = testsupport::makeTempDir("empty");
    const fs::path package = testsupport::testRoot() / "kept.ptz";
    testsupport::writeFile(package, "old");
    // The missing bundle.xml is noticed before the target is touched, so the older package keeps
    // its contents.
    EXPECT_EQ(CWriterPTZ::noBundle, CWriterPTZ::WriteNew(package.string().c_str(), folder.string().c_str()));
    EXPECT_EQ("old", testsupport::readFile(package));
}

TEST_F(PackageTest, ReaderResults) {
    const std::vector<Member> members = {{"bundle.xml", "<Bundle/>"},
                                         {"Links/a.xml", bytes(100, 'x')},
                                         {"Transcripts/a.ptx", bytes(5000, '0')}};
    const std::vector<Member> changed = {{"bundle.xml", "<Bundle/>"},
                                         {"Links/a.xml", bytes(100, 'y')},
                                         {"Transcripts/a.ptx", bytes(5000, '0')}};
    // Holds the same bytes as `members` in another order; only a digest that depends on the order
    // can tell the two apart.
    const std::vector<Member> reordered = {members[0], members[2], members[1]};
    const std::vector<Member> dropped = {members[0], members[2]};
    // The last two names differ only in case, and the reader treats them as the same name.
    const std::vector<Member> duplicate = {
        {"bundle.xml", "<Bundle/>"}, {"a.txt", "first"}, {"A.TXT", "second"}};
    const std::string signature = "<Sign>" + DigestOf(members) + "</Sign>";
    std::string lowerSignature = signature;
    for (char& c : lowerSignature) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Lower-casing changed the tags too, so "Sign" is put back at index 1 and, five characters
    // from the end, in the closing tag. Only the digest then differs from the usual form.
    lowerSignature.replace(1, 4, "Sign").replace(lowerSignature.size() - 5, 4, "Sign");

    // `make` writes the package to the path it is given, and `name` identifies the row when a
    // check in the loop fails.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        int expected;
    };
    const std::vector<Case> cases = {
        {"intact", [&](const fs::path& p) { WritePackage(p, members); }, CReaderPTZ::ok},
        {"lower-case digest",
         [&](const fs::path& p) {
             std::vector<Member> all{{"sign.xml", lowerSignature}};
             all.insert(all.end(), members.begin(), members.end());
             WriteZip(p, all);
         },
         CReaderPTZ::ok},
        {"changed member", [&](const fs::path& p) { WritePackage(p, changed, members); },
         CReaderPTZ::badSignature},
        {"reordered members", [&](const fs::path& p) { WritePackage(p, reordered, members); },
         CReaderPTZ::badSignature},
        {"dropped member", [&](const fs::path& p) { WritePackage(p, dropped, members); },
         CReaderPTZ::badSignature},
        {"signature not first",
         [&](const fs::path& p) {
             std::vector<Member> all = members;
             // The signature text itself is correct; its place behind bundle.xml is the sole
             // reason for the refusal.
             all.insert(all.begin() + 1, Member{"sign.xml", signature});
             WriteZip(p, all);
         },
         CReaderPTZ::badSignature},
        {"no signature", [&](const fs::path& p) { WriteZip(p, members); }, CReaderPTZ::badSignature},
        {"garbled signature",
         [&](const fs::path& p) {
             // The digest is right but the closing tag is missing, so the text does not count as a
             // signature.
             std::vector<Member> all{{"sign.xml", "<Sign>" + DigestOf(members)}};
             all.insert(all.end(), members.begin(), members.end());
             WriteZip(p, all);
         },
         CReaderPTZ::badSignature},
        {"duplicate name", [&](const fs::path& p) { WritePackage(p, duplicate); }, CReaderPTZ::badSignature},
        {"duplicate name signed as read",
         [&](const fs::path& p) {
             // The second of the two equal names is not read, so a signature over the first two
             // members matches, while the row above, signed over all three, fails.
             WritePackage(p, duplicate, {duplicate[0], duplicate[1]});
         },
         CReaderPTZ::ok},
        {"escape with ../",
         [&](const fs::path& p) {
             // The signature covers this member correctly, so the refusal comes from the name
             // alone, as in the next two rows.
             WritePackage(p, {members[0], {"Exhibits/../../escaped.txt", "x"}});
         },
         CReaderPTZ::extractFailed},
        {"escape with ..\\",
         [&](const fs::path& p) {
             WritePackage(p, {members[0], {"..\\escaped.txt", "x"}});
         },
         CReaderPTZ::extractFailed},
        {"absolute name",
         [&](const fs::path& p) {
             WritePackage(p, {members[0], {"/escaped.txt", "x"}});
         },
         CReaderPTZ::extractFailed},
        {"not a zip", [&](const fs::path& p) { testsupport::writeFile(p, "plain text, no archive"); },
         CReaderPTZ::notAnArchive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = testsupport::makeTempDir("case");
        const fs::path package = dir / "p.ptz";
        c.make(package);
        CReaderPTZ reader;
        std::string folder;
        EXPECT_EQ(c.expected, reader.Open(package.string().c_str(), folder, false));
        if (c.expected != CReaderPTZ::ok) {
            // After a failed open the caller is given no folder, so there is nothing for it to use
            // or remove.
            EXPECT_TRUE(folder.empty());
        }
        // These are places where the escaping names could have landed: beside the package, in the
        // root of the tests and in the root of the file system.
        EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
        EXPECT_FALSE(fs::exists(testsupport::testRoot() / "escaped.txt"));
        EXPECT_FALSE(fs::exists("/escaped.txt"));
    }
    CReaderPTZ reader;
    std::string folder;
    EXPECT_EQ(CReaderPTZ::missingFile,
              reader.Open((testsupport::testRoot() / "none.ptz").string().c_str(), folder, false));
    EXPECT_EQ(CReaderPTZ::missingFile, reader.Open(nullptr, folder, false));
}

// No temporary folder is no folder: nothing is unpacked into the root or the current folder.
TEST_F(PackageTest, WithoutATemporaryFolderNothingIsUnpacked) {
    const fs::path package = testsupport::testRoot() / "good.ptz";
    WritePackage(package, {{"bundle.xml", "<Bundle/>"}, {"Links/a.xml", "x"}});
    fs::path current;
    {
        const testsupport::NoTemporaryFolder none;
        // Kept outside the block, because the folder is checked after `none` has gone.
        current = none.Current();
        for (const bool bundleOnly : {false, true}) {
            CReaderPTZ reader;
            std::string folder;
            // Just a refusal is required; which of the error results is returned is left open.
            EXPECT_NE(CReaderPTZ::ok, reader.Open(package.string().c_str(), folder, bundleOnly));
            EXPECT_TRUE(folder.empty());
        }
    }
    EXPECT_TRUE(fs::is_empty(current));
    for (const char* name : {"/bundle.xml", "/sign.xml", "/Links"}) EXPECT_FALSE(fs::exists(name)) << name;
}

TEST_F(PackageTest, FailedOpenLeavesNoFolderBehind) {
    const fs::path package = testsupport::testRoot() / "bad.ptz";
    // The signature was made over other bytes, so the open fails at the comparison, when members
    // have already been unpacked and need to be removed.
    WritePackage(package, {{"bundle.xml", "<Bundle/>"}, {"Links/a.xml", "x"}}, {{"bundle.xml", "other"}});
    const fs::path temp = GetTempFolderPath();
    const int before = CountEntries(temp);
    CReaderPTZ reader;
    std::string folder;
    EXPECT_EQ(CReaderPTZ::badSignature, reader.Open(package.string().c_str(), folder, false));
    EXPECT_EQ(before, CountEntries(temp));
}

TEST_F(PackageTest, BundleOnlyModeSkipsTheSignature) {
    const fs::path package = testsupport::testRoot() / "unsigned.ptz";
    // There is no "sign.xml", the bundle is not the first member and its name is in another case.
    // It is still found, and unpacked under the spelling it has in the package.
    WriteZip(package, {{"Links/a.xml", "x"}, {"Bundle.XML", "<Bundle/>"}});
    CReaderPTZ reader;
    std::string folder;
    ASSERT_EQ(CReaderPTZ::ok, reader.OpenBundleOnly(package.string().c_str(), folder));
    EXPECT_EQ("<Bundle/>", testsupport::readFile(fs::path(folder) / "Bundle.XML"));
    EXPECT_EQ(1, CountEntries(folder));

    const fs::path noBundle = testsupport::testRoot() / "nobundle.ptz";
    WriteZip(noBundle, {{"Links/a.xml", "x"}});
    CReaderPTZ other;
    std::string otherFolder;
    // With no bundle member there is nothing to unpack, which counts as a failed extraction and
    // not as a bad signature.
    EXPECT_EQ(CReaderPTZ::extractFailed, other.OpenBundleOnly(noBundle.string().c_str(), otherFolder));
}

TEST_F(PackageTest, MemberDataBeyondItsStatedSizeIsRefusedAndNothingOfItIsKept) {
    // 4 MiB of zeros deflate to a few KiB; the package then states 10,000 bytes for them.
    const std::vector<Member> members = {{"bundle.xml", "<Bundle/>"},
                                         {"Video/bomb.bin", std::string(4 << 20, '\0')},
                                         {"Links/after.xml", "after"}};
    const fs::path package = testsupport::testRoot() / "bomb.ptz";
    WritePackage(package, members);
    // Done after signing. The digest covers the real bytes and still fits them, so the false size
    // is what gets the package refused.
    setStatedSize(package, "Video/bomb.bin", 10000);

    const fs::path given = testsupport::testRoot() / "given";
    std::string folder = given.string();
    CReaderPTZ reader;
    EXPECT_EQ(CReaderPTZ::extractFailed, reader.Open(package.string().c_str(), folder, false));
    EXPECT_FALSE(fs::exists(given / "Video/bomb.bin"));
    // This member follows the oversized one and is sound itself; its absence shows that extraction
    // stops at the first failure.
    EXPECT_FALSE(fs::exists(given / "Links/after.xml"));
    // Searches the whole test root, since a partly written file might have been left outside the
    // given folder.
    EXPECT_EQ(0, CountFilesNamed(testsupport::testRoot(), "bomb.bin"));
}

TEST_F(PackageTest, StatedSizesOverTheExtractionLimitAreRefusedBeforeAnythingIsWritten) {
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    // Without a setting the limit is 4 GiB. The setting counts in units of 2^20 bytes, so 1 gives
    // 1,048,576.
    EXPECT_EQ(std::uint64_t(4) << 30, CReaderPTZ::GetExtractLimit());
    CPackageSettings().WriteInt("ExtractLimitMB", 1);
    ASSERT_EQ(std::uint64_t(1) << 20, CReaderPTZ::GetExtractLimit());

    // One part of 400 KiB fits the limit of 1,024 KiB, while three make 1,200 KiB. No single
    // member of `beyond` is too large, so the sizes must be added up.
    const std::string part(400 << 10, 'p');
    const std::vector<Member> within = {{"bundle.xml", "<Bundle/>"}, {"Transcripts/a.ptx", part}};
    const std::vector<Member> beyond = {{"bundle.xml", "<Bundle/>"},
                                        {"Transcripts/a.ptx", part},
                                        {"Transcripts/b.ptx", part},
                                        {"Transcripts/c.ptx", part}};
    const fs::path small = testsupport::testRoot() / "within.ptz";
    const fs::path large = testsupport::testRoot() / "beyond.ptz";
    WritePackage(small, within);
    WritePackage(large, beyond);

    CReaderPTZ reader;
    std::string folder;
    EXPECT_EQ(CReaderPTZ::ok, reader.Open(small.string().c_str(), folder, false));
    reader.Close();
    const fs::path given = testsupport::testRoot() / "given";
    folder = given.string();
    EXPECT_EQ(CReaderPTZ::extractFailed, reader.Open(large.string().c_str(), folder, false));
    // Not even bundle.xml, which comes before the large members, was written, so the sizes are
    // checked ahead of the extraction.
    EXPECT_EQ(0, CountEntries(given));
    // Only what is unpacked counts: the bundle description alone fits.
    folder.clear();
    EXPECT_EQ(CReaderPTZ::ok, reader.OpenBundleOnly(large.string().c_str(), folder));
    reader.Close();

    CPackageSettings().WriteString("ExtractLimitMB", nullptr);
    SetKvoSettingsKey("");
}

// A member stating far more than its compressed size (above the ratio's floor) is refused before
// anything is written, even when it states its size honestly and fits the extraction limit.
TEST_F(PackageTest, MembersInflatingFarBeyondTheirCompressedSizeAreRefusedBeforeAnythingIsWritten) {
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    // Lowers the floor to 1 MiB, so that both large members below lie above it and their ratio is
    // looked at.
    CPackageSettings().WriteInt("ExtractRatioFloorMB", 1);
    // Letters in no order: deflate cannot shrink them much.
    std::string text(2 << 20, 'a');
    std::uint32_t state = 7;
    // A fixed start value gives the same letters on every run, and unsigned overflow wraps as
    // defined. With 26 letters about equally frequent, a letter needs some 4.7 of its 8 bits, so
    // deflate saves less than half.
    for (char& c : text) c = char('a' + ((state = state * 1103515245u + 12345u) >> 16) % 26);
    const std::vector<Member> sound = {{"bundle.xml", "<Bundle/>"}, {"Transcripts/a.ptx", text}};
    // The stated sizes come to about 6 MiB, far below the default limit of 4 GiB, so the limit on
    // the total cannot cause this refusal.
    const std::vector<Member> bomb = {{"bundle.xml", "<Bundle/>"},
                                      {"Transcripts/a.ptx", text},
                                      {"Video/zeros.bin", std::string(4 << 20, '\0')}};
    const fs::path soundPackage = testsupport::testRoot() / "sound.ptz";
    const fs::path bombPackage = testsupport::testRoot() / "honest-bomb.ptz";
    WritePackage(soundPackage, sound);
    WritePackage(bombPackage, bomb);

    CReaderPTZ reader;
    std::string folder;
    // The text is 2 MiB and so above the floor too; it passes because its ratio is low, which
    // shows that size alone is not refused.
    EXPECT_EQ(CReaderPTZ::ok, reader.Open(soundPackage.string().c_str(), folder, false));
    reader.Close();
    const fs::path given = testsupport::testRoot() / "given";
    folder = given.string();
    EXPECT_EQ(CReaderPTZ::extractFailed, reader.Open(bombPackage.string().c_str(), folder, false));
    EXPECT_EQ(0, CountEntries(given));
    EXPECT_EQ(0, CountFilesNamed(testsupport::testRoot(), "zeros.bin"));

    CPackageSettings().WriteString("ExtractRatioFloorMB", nullptr);
    SetKvoSettingsKey("");
}

TEST_F(PackageTest, MemberNameOfManyNestedFoldersIsSkippedQuickly) {
    std::string deep;
    // 32,767 times two bytes and the final "f" make 65,535, which is the maximum of a 16-bit
    // length field.
    for (int level = 0; level < 32767; ++level) deep += "a/";
    deep += "f";  // 65,535 bytes, the longest name the format holds
    const std::vector<Member> members = {
        {"bundle.xml", "<Bundle/>"}, {deep, "deep"}, {"Links/after.xml", "after"}};
    const fs::path signedAll = testsupport::testRoot() / "all.ptz";
    const fs::path signedAsRead = testsupport::testRoot() / "read.ptz";
    WritePackage(signedAll, members);
    // The signature leaves out the deep member, just as the reader does, so this package is
    // expected to open.
    WritePackage(signedAsRead, members, {members[0], members[2]});

    const std::clock_t start = std::clock();
    CReaderPTZ reader;
    std::string folder;
    // The member is skipped, so a signature over it no longer matches.
    EXPECT_EQ(CReaderPTZ::badSignature, reader.Open(signedAll.string().c_str(), folder, false));
    // The same reader and the still empty folder text are used again after the failed open, with
    // no Close in between.
    ASSERT_EQ(CReaderPTZ::ok, reader.Open(signedAsRead.string().c_str(), folder, false));
    // One bound for both opens together, so that work growing steeply with the depth of the name
    // would exceed it.
    EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 5.0);
    // "a" would be the outermost of the nested folders, so its absence means that none of them was
    // made.
    EXPECT_FALSE(fs::exists(fs::path(folder) / "a"));
    EXPECT_EQ("after", testsupport::readFile(fs::path(folder) / "Links/after.xml"));
}

// The package digest is one chain over every member and only its final value is stored, so a
// member replaced as a whole is known only once all are read. A member damaged in place fails
// its own CRC as it is extracted: the open stops there and writes nothing after it.
TEST_F(PackageTest, AMemberDamagedInPlaceStopsTheExtractionAtThatMember) {
    std::vector<Member> members = {{"bundle.xml", "<Bundle/>"}};
    for (int i = 1; i < 10; ++i)
        members.push_back({"Exhibits/e" + std::to_string(i) + ".txt", bytes(3000 + 100 * i, char('A' + i))});
    const fs::path package = testsupport::testRoot() / "damaged.ptz";
    WritePackage(package, members);
    // The first exhibit directly follows bundle.xml, so one signed member is written before the
    // damage and eight sound ones come after it.
    alterMemberData(package, "Exhibits/e1.txt");

    const fs::path given = testsupport::testRoot() / "given";
    std::string folder = given.string();
    CReaderPTZ reader;
    EXPECT_EQ(CReaderPTZ::extractFailed, reader.Open(package.string().c_str(), folder, false));
    // The signature and the first signed member; nothing of the damaged one or those after it.
    EXPECT_TRUE(fs::exists(given / "sign.xml"));
    EXPECT_TRUE(fs::exists(given / "bundle.xml"));
    int written = 0;
    // Counts files only, because a folder may have been made for the damaged member before its
    // data failed.
    for (const auto& entry : fs::recursive_directory_iterator(given)) written += entry.is_regular_file();
    EXPECT_EQ(2, written);
}
