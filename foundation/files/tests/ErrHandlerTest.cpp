/*
 * Checks how a reported error is stored, worded and shown. A report puts a name and a formatted
 * text into a handler that the free functions and XErrGetHandler share, and showing it passes the
 * text once to the current message box sink. The fixture installs a sink that records texts and
 * clears the handler before each test, so a check sees just what its own test reported.
 * XFileErrObj is driven with tables of errno values and Win32 codes, and each result is read back
 * from the shared handler right after the call.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileErrObj.h"
#include "platform/msgbox/MessageBox.h"

namespace {

// Records every message box instead of showing it.
class RecordingSink : public plat::msgbox::Sink {
public:
    // The sink installs itself and keeps the one it replaces, so sinks must be destroyed in
    // reverse order of creation or a dead one is put back.
    RecordingSink() { m_previous = plat::msgbox::setSink(this); }
    ~RecordingSink() override { plat::msgbox::setSink(m_previous); }
    int show(const std::string& text, const std::string&, unsigned flags) override {
        texts.push_back(text);
        lastFlags = flags;
        // Answers as if the user had pressed OK, so the calling code goes on without waiting.
        return plat::msgbox::IDOK;
    }
    std::vector<std::string> texts;
    unsigned lastFlags = 0;

private:
    plat::msgbox::Sink* m_previous = nullptr;
};

class ErrHandler : public ::testing::Test {
protected:
    // The shared handler outlives a test, so an error left by an earlier test would still be
    // pending here.
    void SetUp() override { XErrClearError(); }
    RecordingSink sink;
};

}  // namespace

TEST_F(ErrHandler, ReportFormatsTheNamedTextWithItsArguments) {
    XErrReport("XERR_FILENOTFOUND", "/data/case.ptx");
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILENOTFOUND");
    EXPECT_EQ(
        XErrGetHandler().GetErrorMessage(),
        "The file \"/data/case.ptx\" could not be found.\n\nEnsure that the path and filename are correct.");
    XErrReport("XERR_FILEHARDIO", "a.txt", "/mnt");
    EXPECT_EQ(XErrGetHandler().GetErrorMessage(),
              "A hardware problem occurred whilst accessing \"a.txt\".\n\nCheck that drive \"/mnt\" is OK.");
    // Arguments are text, never formats.
    XErrReport("XERR_FILEBADPATH", "%s%n%x");
    EXPECT_EQ(XErrGetHandler().GetErrorMessage(),
              "The path \"%s%n%x\" could not be found.\n\nEnsure that the path is correct.");
}

TEST_F(ErrHandler, NameWithoutTextGetsTheFallbackMessage) {
    // This name has no text of its own: the fallback message carries the name and drops the
    // argument.
    XErrReport("XERR_DBBUSY", "ignored");
    EXPECT_STREQ(XErrGetErrorName(), "XERR_DBBUSY");
    EXPECT_EQ(XErrGetHandler().GetErrorMessage(), "Problem XERR_DBBUSY  occurred.");
    std::string text;
    // A failed lookup is itself reported, which replaces XERR_DBBUSY as the current error.
    EXPECT_FALSE(LoadRcDataText(text, "XERR_DBBUSY"));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_RESDATA");
    EXPECT_TRUE(LoadRcDataText(text, "XERR_DEVICETEMPLIMIT"));
    EXPECT_EQ(text, "Could not open temporary file.");
}

TEST_F(ErrHandler, ShowsEachErrorOnceAndNeverXerrNone) {
    XErrReport("XERR_FILEGENERIC", "x");
    XErrShowError();
    // The first call marks the error as shown, so this one must add no second box.
    XErrShowError();
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.lastFlags, plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);

    XErrReport("XERR_NONE");
    // XERR_NONE counts as an error for HasError, yet showing it opens no box and the count stays
    // at 1.
    EXPECT_TRUE(XErrGetHandler().HasError());
    XErrShowError();
    EXPECT_EQ(sink.texts.size(), 1u);

    XErrReport("XERR_FILEGENERIC", "y");
    // Clearing before showing drops the pending message, so "y" never reaches the sink.
    XErrClearError();
    XErrShowError();
    EXPECT_EQ(sink.texts.size(), 1u);
    EXPECT_STREQ(XErrGetErrorName(), "");
    EXPECT_FALSE(XErrGetHandler().HasError());
}

TEST_F(ErrHandler, CriticalShowsOnlyOnce) {
    XErrHandler& handler = XErrGetHandler();
    handler.Critical();
    handler.Critical();
    handler.Critical();
    ASSERT_EQ(sink.texts.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(sink.texts[0].rfind("The system is unstable.", 0), 0u);
    // The counter goes on after the single box: three calls, one text, count 3.
    EXPECT_EQ(handler.GetCriticalCount(), 3);
}

TEST_F(ErrHandler, MapsErrorNumbersToNames) {
    // The reporter is const: what it reports ends up in the shared handler and not in the object.
    const XFileErrObj reporter;
    struct FileCase {
        int err;
        const char* name;
    } fileCases[] = {
        {EACCES, "XERR_FILEACCESSDENIED"},    {EPERM, "XERR_FILEACCESSDENIED"},
        {EBUSY, "XERR_FILEACCESSDENIED"},     {ENOENT, "XERR_FILENOTFOUND"},
        {ENFILE, "XERR_FILENOTFOUND"},        {EIO, "XERR_FILEHARDIO"},
        {EBADF, "XERR_FILEBADHANDLE"},        {ENOTDIR, "XERR_FILEBADPATH"},
        {EMFILE, "XERR_FILETOOMANYOPEN"},     {ENOSPC, "XERR_FILEDISKFULL"},
        {EDEADLK, "XERR_FILESHAREVIOLATION"}, {ENAMETOOLONG, "XERR_FILEGENERIC"},
    };
    for (const FileCase& c : fileCases) {
        reporter.ReportFileError(c.err, "/tmp/x");
        EXPECT_STREQ(XErrGetErrorName(), c.name) << c.err;
    }
    // The drive in the message is taken from the path, here "C:" from C:\data\x.
    reporter.ReportFileError(ENOSPC, "C:\\data\\x");
    EXPECT_EQ(XErrGetHandler().GetErrorMessage().rfind("Drive C: is full.", 0), 0u);

    // Several codes may share a name, as 2 and 67 do, and the unlisted 1234 falls back to the
    // generic one.
    struct Win32Case {
        unsigned code;
        const char* name;
    } win32Cases[] = {
        {2, "XERR_FILENOTFOUND"},       {67, "XERR_FILENOTFOUND"},       {3, "XERR_FILEBADPATH"},
        {35, "XERR_FILETOOMANYOPEN"},   {82, "XERR_FILEACCESSDENIED"},   {6, "XERR_FILEBADHANDLE"},
        {16, "XERR_FILEREMOVECURRENT"}, {18, "XERR_FILEDIRECTORYFULL"},  {25, "XERR_FILEBADSEEK"},
        {88, "XERR_FILEHARDIO"},        {36, "XERR_FILESHAREVIOLATION"}, {33, "XERR_FILELOCKVIOLATION"},
        {1234, "XERR_FILEGENERIC"},
    };
    for (const Win32Case& c : win32Cases) {
        reporter.ReportWin32Error(c.code, "x");
        EXPECT_STREQ(XErrGetErrorName(), c.name) << c.code;
    }

    // For this code the message names the folder: the argument and the file name are cut off,
    // which leaves C:\Programs in quotes.
    reporter.ReportExecError(161, "C:\\Programs\\tool.exe -x");
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEBADPATH");
    EXPECT_NE(XErrGetHandler().GetErrorMessage().find("\"C:\\Programs\""), std::string::npos);
    reporter.ReportExecError(14, "x");
    EXPECT_STREQ(XErrGetErrorName(), "XERR_OUTOFMEMORY");
    reporter.ReportExecError(11, "tool");
    EXPECT_STREQ(XErrGetErrorName(), "XERR_EXECBADEXEC");

    // This mapping is separate from the one for names: 36 gives EMFILE here but a share violation
    // above. The unknown 9999 gives EACCES, the same as 5.
    struct MapCase {
        unsigned code;
        int err;
    } mapCases[] = {{2, ENOENT},   {53, ENOTDIR}, {161, ENOTDIR}, {36, EMFILE},  {6, EBADF},
                    {112, ENOSPC}, {183, EEXIST}, {5, EACCES},    {9999, EACCES}};
    for (const MapCase& c : mapCases) EXPECT_EQ(MapWin32ToErrno(c.code), c.err) << c.code;
}

TEST_F(ErrHandler, Win32TextsAndAllocation) {
    std::string text;
    // The wording depends on the host, so the checks cover just its form: not empty, not the
    // failure marker, no line break at the end.
    GetWin32ErrorText(text, 2);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, "<error lookup failed!>");
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(GetWin32ErrorText(text, 0x7FFFFFF0u), "<error lookup failed!>");

    void* memory = XAllocate(16);
    EXPECT_NE(memory, nullptr);
    // The caller owns the block and releases it with free, so it has to come from the malloc
    // family.
    std::free(memory);
    EXPECT_FALSE(XErrGetHandler().HasError());
}

TEST_F(ErrHandler, CopyFromTakesEveryField) {
    XErrHandler other;
    // Local handlers keep their own state, apart from the shared one.
    other.SetError("XERR_FILEGENERIC", "message");
    XErrHandler copy;
    copy.CopyFrom(other);
    EXPECT_EQ(copy.GetErrorName(), "XERR_FILEGENERIC");
    EXPECT_EQ(copy.GetErrorMessage(), "message");
    // The pending state is copied too, so a message not yet shown can still be shown from the
    // copy.
    EXPECT_FALSE(copy.IsNothingToShow());
}
