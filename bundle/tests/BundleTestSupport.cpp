/*
 * Sets the surroundings that bundle tests share and builds their input files. The fixture points
 * the DTD lookup at the source tree before a test and resets it afterwards. Packages are made in
 * layers: a digest over one list of members becomes "sign.xml", which goes in front of another
 * list, and the whole is written as a zip. Because the two lists may differ, a test can sign
 * contents other than those it packs.
 */
#include "bundle/tests/BundleTestSupport.h"

#include "bundle/package/HashPTZ.h"
#include "bundle/xml/DtdFolder.h"
#include "bundle/xml/PubBundleXMLDoc.h"
#include "foundation/events/KvoEvent.h"
#include "foundation/zip/ZlibEngine.h"
#include "tools/testsupport/TestEnvironment.h"


void BundleTest::SetUp() {
    SetDtdFolder(BUNDLE_TEST_DTD_DIR);
}

void BundleTest::TearDown() {
    // Both folders are kept outside the fixture object, so a value set by one test would still
    // hold in the next.
    SetDtdFolder("");
    CPubBundleXMLDoc::SetApplicationDataFolder("");
}

std::string BundleTest::WriteFixture(const std::string& folder, const std::string& name,
                                     const std::string& text) {
    const std::filesystem::path path = testsupport::makeTempDir(folder) / name;
    testsupport::writeFile(path, text);
    return path.string();
}

std::string ExternalDoctype(const std::string& root, const std::string& dtd) {
    return "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n<!DOCTYPE " + root + " SYSTEM \"" + dtd +
           "\" >\r\n";
}

int CountEntries(const std::filesystem::path& folder) {
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

int CountFilesNamed(const std::filesystem::path& folder, const std::string& name) {
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        count += it->path().filename() == name ? 1 : 0;
    return count;
}

std::string DigestOf(const std::vector<Member>& members) {
    CHashPTZ digest;
    // Only the bytes are fed, not the names, with one Feed per member, because the member
    // boundaries affect the digest.
    for (const Member& member : members)
        digest.Feed(reinterpret_cast<const std::uint8_t*>(member.second.data()), member.second.size());
    return digest.Finish();
}

void WriteZip(const std::filesystem::path& path, const std::vector<Member>& members) {
    const std::filesystem::path scratch = testsupport::makeTempDir("zip-members");
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Scratch files are named by index, so member names that are duplicates, overlong or full
        // of "../" never reach the file system here.
        sources.push_back((scratch / std::to_string(i)).string());
        testsupport::writeFile(sources.back(), members[i].second);
    }
    // The pointers are taken in a second pass: growing `sources` could move its strings and leave
    // earlier pointers dangling.
    std::vector<const char*> sourcePointers;
    std::vector<const char*> names;
    for (std::size_t i = 0; i < members.size(); ++i) {
        sourcePointers.push_back(sources[i].c_str());
        names.push_back(members[i].first.c_str());
    }
    ZlibEngineEx engine;
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(0, engine.ZIPcompressEx(static_cast<int>(members.size()), sourcePointers.data(), names.data(),
                                      path.string().c_str(), 6));
    std::filesystem::remove_all(scratch);
}

void WritePackage(const std::filesystem::path& path, const std::vector<Member>& members) {
    WritePackage(path, members, members);
}

void WritePackage(const std::filesystem::path& path, const std::vector<Member>& members,
                  const std::vector<Member>& signedMembers) {
    std::vector<Member> all{{"sign.xml", "<Sign>" + DigestOf(signedMembers) + "</Sign>"}};
    all.insert(all.end(), members.begin(), members.end());
    WriteZip(path, all);
}

EventRecorder::EventRecorder(const std::vector<std::pair<int, int>>& keys) {
    for (const auto& [category, code] : keys) Subscribe(category, code);
}

void EventRecorder::OnEvent(CKvoEvent* event) {
    // Category 2 with code 5 is recorded as "2/5".
    m_events.push_back(std::to_string(event->GetCategory()) + "/" + std::to_string(event->GetCode()));
}
