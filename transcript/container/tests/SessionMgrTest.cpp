/*
 * Checks how CTXSessionMgr hands out, shares, counts and releases CTXFile objects, and how it
 * guards files on disk while they are open. The tests write small transcripts into temporary
 * directories and drive a local manager through its public calls. An open raises the document's
 * access count and a close lowers it, so the order of opens and closes decides when the session
 * count falls back to zero. Closing also sets the caller's pointer to null, which the tests use to
 * tell a released handle from a live one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/testsupport/TestEnvironment.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace {

namespace fs = std::filesystem;

// The second argument of buildTranscript is the number of the first page: with 5, four pages are
// numbered 5 to 8, which PageQueriesOpenAndCloseTheirOwnSession relies on.
std::string makeTranscript(const std::string& name, int pages = 3) {
    std::vector<txtest::PageRecord> records(static_cast<std::size_t>(pages));
    for (auto& page : records) page.lines.push_back({1, "Q. Anything?", {}});
    const fs::path path = testsupport::makeTempDir("sessions") / name;
    testsupport::writeFile(path, txtest::buildTranscript(records, 5));
    return path.string();
}

// Changes ASCII letters only, but over the whole path, so the directory names change too.
std::string upperCased(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

TEST(TranscriptSessions, SamePathSharesOneDocumentUntilLastClose) {
    const std::string path = makeTranscript("shared.ptx");
    // Just the file name changes case; the file itself was written in lower case. Getting the same
    // pointer back shows that the session lookup ignores case.
    const fs::path upper = fs::path(path).parent_path() / "SHARED.PTX";
    CTXSessionMgr manager;
    CTXFile* first = manager.OpenSession(path.c_str(), nullptr);
    ASSERT_NE(first, nullptr);
    CTXFile* second = manager.OpenSession(upper.string().c_str(), nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetAccessCount(), 2);
    EXPECT_EQ(manager.GetSessionCount(), 1u);

    EXPECT_TRUE(manager.CloseSession(second));
    EXPECT_EQ(second, nullptr);
    // Closing through `second` lowered the count from 2 to 1, so the document must still answer
    // through `first`.
    EXPECT_TRUE(manager.IsKnownSession(first));
    EXPECT_EQ(first->GetPageCount(), 3);
    manager.CloseSession(first);
    EXPECT_EQ(manager.GetSessionCount(), 0u);
    // A null pointer counts as known, so a true result does not prove that there is an object to
    // use.
    EXPECT_TRUE(manager.IsKnownSession(nullptr));
}

TEST(TranscriptSessions, MissingOrUnreadableFilesGiveNoSession) {
    CTXSessionMgr manager;
    const fs::path dir = testsupport::makeTempDir("sessions");
    EXPECT_EQ(manager.OpenSession((dir / "missing.ptx").string().c_str(), nullptr), nullptr);
    EXPECT_EQ(manager.OpenSession("", nullptr), nullptr);
    EXPECT_EQ(manager.OpenSession(nullptr, nullptr), nullptr);
    // This file exists but cannot be read as a transcript, so the open fails after the path itself
    // was found. The failed attempt must not stay in the session count.
    testsupport::writeFile(dir / "junk.ptx", "not a transcript at all");
    EXPECT_EQ(manager.OpenSession((dir / "junk.ptx").string().c_str(), nullptr), nullptr);
    EXPECT_EQ(manager.GetSessionCount(), 0u);
}

TEST(TranscriptSessions, DeleteAndMoveAreRefusedWhileInUse) {
    const std::string path = makeTranscript("busy.ptx");
    const std::string moved = (fs::path(path).parent_path() / "moved.ptx").string();
    CTXSessionMgr manager;
    CTXFile* file = manager.OpenSession(path.c_str(), nullptr);
    ASSERT_NE(file, nullptr);

    // The flag starts as true so that the later check proves the call cleared it. A refusal
    // because of an open session returns false with the flag false.
    bool denied = true;
    // Deleting a path that does not exist succeeds, so a refusal here means that the upper-case
    // path was matched to the open session.
    EXPECT_FALSE(manager.DeleteTxFile(upperCased(path).c_str(), &denied));
    EXPECT_FALSE(denied);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(manager.IsKnownSession(file));
    denied = true;
    EXPECT_FALSE(manager.MoveTxFile(path.c_str(), moved.c_str(), &denied));
    EXPECT_FALSE(denied);
    EXPECT_TRUE(fs::exists(path));

    // Once the last user has closed the document, the same move that was refused above must
    // succeed.
    manager.CloseSession(file);
    ASSERT_TRUE(manager.MoveTxFile(path.c_str(), moved.c_str(), &denied));
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(manager.DeleteTxFile(moved.c_str(), &denied));
    EXPECT_FALSE(fs::exists(moved));
    // A path that does not exist deletes successfully.
    EXPECT_TRUE(manager.DeleteTxFile(moved.c_str(), nullptr));
}

TEST(TranscriptSessions, PageQueriesOpenAndCloseTheirOwnSession) {
    const std::string path = makeTranscript("count.ptx", 4);
    CTXSessionMgr manager;
    EXPECT_EQ(manager.GetPageCount(path.c_str(), nullptr), 4);
    // Page indexes start at 0: index 2 is number 5 + 2 = 7. Index 4 is one past the last of four
    // pages and gives 0.
    EXPECT_EQ(manager.GetPageNumber(path.c_str(), 2, nullptr), 7u);
    EXPECT_EQ(manager.GetPageNumber(path.c_str(), 4, nullptr), 0u);
    EXPECT_EQ(manager.GetSessionCount(), 0u);
    EXPECT_EQ(manager.GetPageCount((path + ".missing").c_str(), nullptr), 0);
}

TEST(TranscriptSessions, UnsharedObjectsAndShutdownWithSessionsOpen) {
    const std::string path = makeTranscript("own.ptx");
    CTXSessionMgr manager;
    CTXFile* own = manager.CreateFileObject(path.c_str(), nullptr);
    ASSERT_NE(own, nullptr);
    // An object from CreateFileObject is not entered among the shared sessions, yet CloseSession
    // still accepts it and clears the pointer.
    EXPECT_FALSE(manager.IsKnownSession(own));
    manager.CloseSession(own);
    EXPECT_EQ(own, nullptr);

    CTXFile* held = manager.OpenSession(path.c_str(), nullptr);
    ASSERT_NE(held, nullptr);
    manager.CloseAllSessions();
    // Still in use: it stays alive for its user, who can close it later.
    EXPECT_EQ(held->GetPageCount(), 3);
    manager.CloseSession(held);

    CTXFile* destroyed = manager.OpenSession(path.c_str(), nullptr);
    // Unlike CloseAllSessions above, which left the held document usable, DestroySession ends this
    // one at once and clears the pointer.
    manager.DestroySession(destroyed);
    EXPECT_EQ(destroyed, nullptr);
    EXPECT_EQ(manager.GetSessionCount(), 0u);
}

TEST(TranscriptSessions, ProgramFileWithoutExeNameOpensThroughItsHeader) {
    txtest::ContainerSpec spec;
    // The container follows an executable stub and the name ends in .bin, so the name gives no
    // hint that this is a program file.
    spec.executableStub = txtest::peStub();
    txtest::PageRecord page;
    page.lines.push_back({1, "Q. Hello?", {}});
    spec.items.push_back({42, txtest::serializePage(page)});
    const fs::path path = testsupport::makeTempDir("sessions") / "viewer.bin";
    testsupport::writeFile(path, txtest::buildContainer(spec));
    CTXSessionMgr manager;
    CTXFile* file = manager.OpenSession(path.string().c_str(), nullptr);
    ASSERT_NE(file, nullptr);
    // The page number comes from the item's id, 42, and not from its position in the container.
    EXPECT_EQ(file->GetPageNumber(0), 42u);
    manager.CloseSession(file);
}

}  // namespace
