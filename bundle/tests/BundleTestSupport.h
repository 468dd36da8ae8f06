#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/events/EventConsumer.h"

// Every bundle test reads the DTDs from the source tree and writes its files below its own root.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into a fresh folder of the test and returns its path.
    std::string WriteFixture(const std::string& folder, const std::string& name, const std::string& text);
};

// An XML declaration and a DOCTYPE naming the root's external DTD.
std::string ExternalDoctype(const std::string& root, const std::string& dtd);
// The number of entries in a folder (0 when it does not exist).
int CountEntries(const std::filesystem::path& folder);
// The number of files of that name anywhere below a folder.
int CountFilesNamed(const std::filesystem::path& folder, const std::string& name);

// One member of a package made in a test: its name and bytes.
using Member = std::pair<std::string, std::string>;
// The digest text of the members as the package reader computes it.
std::string DigestOf(const std::vector<Member>& members);
// Writes a zip of the members (files made below `scratch`) at `path`; with a signature text,
// "sign.xml" holding it comes first.
void WriteZip(const std::filesystem::path& path, const std::vector<Member>& members);
// A package whose "sign.xml" signs `signedMembers` (by default the members themselves).
void WritePackage(const std::filesystem::path& path, const std::vector<Member>& members);
void WritePackage(const std::filesystem::path& path, const std::vector<Member>& members,
                  const std::vector<Member>& signedMembers);

// Records the keys of the events it receives, in order, as "category/code".
class EventRecorder : public CEventConsumer {
public:
    explicit EventRecorder(const std::vector<std::pair<int, int>>& keys);
    void OnEvent(CKvoEvent* event) override;
    const char* GetRegistryName() override { return "EventRecorder"; }
    std::vector<std::string> m_events;
};
