/*
 * Covers throwing, reporting and logging of exceptions that travel as heap pointers, along with
 * the helpers for system errors, formatted text and message boxes. Whoever catches such a pointer
 * has to free it or pass it to a helper that does, and a counter in the destructors of two test
 * classes shows which helpers free. RecordingSink takes the place of the message box, so its text,
 * caption and flags can be compared. The log tests write through the real logger, end it with
 * Destroy and then search its file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "devkit/VXException.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "devkit/tests/RecordingSink.h"

namespace {
using devkittest::FreshLoggerTest;
using devkittest::RecordingSink;
namespace mb = plat::msgbox;

// Counts destructions, so a test can see that a catch-site helper freed the exception.
int g_destroyed = 0;

// Inherits the constructors and adds the count. g_destroyed is shared by the whole file, so a test
// sets it to 0 before it starts counting.
class CountedVXException : public CVXException {
public:
    using CVXException::CVXException;
    ~CountedVXException() override { ++g_destroyed; }
};

// Carries a message of the test's choice. An empty one passes the question on to CException, which
// leads the helpers to their fallback for an exception without text.
class CountedFrameworkException : public CException {
public:
    explicit CountedFrameworkException(std::string message) : m_message(std::move(message)) {}
    ~CountedFrameworkException() override { ++g_destroyed; }
    bool GetErrorMessage(char* buffer, unsigned size, unsigned* helpContext) const override {
        if (m_message.empty()) return CException::GetErrorMessage(buffer, size, helpContext);
        // snprintf cuts the text to size and ends it with a null character.
        std::snprintf(buffer, size, "%s", m_message.c_str());
        return true;
    }

private:
    std::string m_message;
};

// Throws through the real function and returns the caught pointer, which the caller then owns.
// File name and line are fixed at Caller.cpp and 42, the values the tests look for.
CVXException* Catch(int type, const char* error, const char* details, bool warn = true) {
    try {
        ThrowVXExceptionFn(type, error, details, "Caller.cpp", 42, warn);
    } catch (CVXException* e) {
        return e;
    }
    // Reached only if nothing was thrown; the null makes that visible to the caller.
    return nullptr;
}

// Types 0 to 10 are kept, and those outside become 0: -1 and 11 both end as 0. Types 6 and 10
// share the name "Error" with 0 but keep their own number, so the number is compared as well as
// the name.
TEST(VXException, ThrowClampsTypesOutsideTheTable) {
    const struct {
        int given;
        int thrown;
        const char* name;
    } cases[] = {{-1, 0, "Error"},     {11, 0, "Error"},        {0, 0, "Error"}, {1, 1, "Invalid Data Error"},
                 {2, 2, "File Error"}, {5, 5, "Network Error"}, {6, 6, "Error"}, {7, 7, "User Error"},
                 {10, 10, "Error"}};
    for (const auto& c : cases) {
        CVXException* e = Catch(c.given, "text", nullptr);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetType(), c.thrown) << c.given;
        EXPECT_EQ(CVXException::GetTypeAsString(e->GetType()), c.name) << c.given;
        // Null was passed for the details and arrives as an empty string.
        EXPECT_EQ(e->GetDetails(), "");
        EXPECT_EQ(e->GetFilename(), "Caller.cpp");
        EXPECT_EQ(e->GetLineNum(), 42u);
        e->Delete();
    }
}

TEST(VXException, ReportShowsUserTextWithDetailsAfterABlankLine) {
    RecordingSink sink;
    // Differs from the sink's default answer, so equal results show that the chosen button is
    // passed through to the caller.
    sink.answer = mb::IDCANCEL;
    EXPECT_EQ(ReportVXException(Catch(2, "Cannot open the file.", "Open()")), mb::IDCANCEL);
    // With empty details the blank line is left out too, not just the details.
    EXPECT_EQ(ReportVXException(Catch(2, "Cannot open the file.", "")), mb::IDCANCEL);
    ASSERT_EQ(sink.boxes.size(), 2u);
    EXPECT_EQ(sink.boxes[0].text, "Cannot open the file.\n\nOpen()");
    EXPECT_EQ(sink.boxes[0].caption, "");
    EXPECT_EQ(sink.boxes[0].flags, mb::MB_OK | mb::MB_ICONINFORMATION);
    EXPECT_EQ(sink.boxes[1].text, "Cannot open the file.");
}

TEST(VXException, ReportOfTypes9And10ShowsNothingAndFreesWhenAsked) {
    RecordingSink sink;
    sink.answer = mb::IDCANCEL;
    g_destroyed = 0;
    // Types 9 and 10 give 1 without asking the sink, which would have answered IDCANCEL.
    EXPECT_EQ(ReportVXException(new CountedVXException(10, "The user cancelled the operation.", "", "a", 1),
                                nullptr, true),
              1);
    EXPECT_EQ(g_destroyed, 1);
    auto* kept = new CountedVXException(9, "Reported elsewhere", "", "a", 1);
    // With false the caller keeps the object, so the count stays at 1 until the Delete below
    // brings it to 2.
    EXPECT_EQ(ReportVXException(kept, nullptr, false), 1);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(kept->ReportError(), 1);  // ReportError never frees either
    kept->Delete();
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_TRUE(sink.boxes.empty());
}

TEST(VXException, FrameworkAndUnknownReportsAlwaysFreeAndFallBackToUnspecified) {
    RecordingSink sink;
    g_destroyed = 0;
    ReportMFCException(new CountedFrameworkException("Disk on fire"));
    // The empty message ends in the same text that ReportUnknownException shows.
    ReportMFCException(new CountedFrameworkException(""));
    ReportUnknownException();
    // Two objects were handed over and both are freed; ReportUnknownException is given none.
    EXPECT_EQ(g_destroyed, 2);
    ASSERT_EQ(sink.boxes.size(), 3u);
    EXPECT_EQ(sink.boxes[0].text, "Disk on fire");
    EXPECT_EQ(sink.boxes[1].text, "An unspecified error occurred.");
    EXPECT_EQ(sink.boxes[2].text, "An unspecified error occurred.");
    for (const auto& box : sink.boxes) EXPECT_EQ(box.flags, mb::MB_ICONINFORMATION);
}

TEST(VXException, GetErrorMessageCopiesErrorOnlyAndCutsToFit) {
    char buffer[8];
    // Filling the buffer first shows that the empty result was really written, even though the
    // call returns false.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_FALSE(CVXException(0, "", "details", "f", 1).GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(CVXException(0, "Short", "details", "f", 1).GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Short");
    // Eight bytes hold seven characters and the terminator, so "Much too long" is cut to "Much
    // to". The null details and file name are accepted as well.
    EXPECT_TRUE(CVXException(0, "Much too long", nullptr, nullptr, 1).GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Much to");
}

TEST(VXException, DevStringNamesEveryField) {
    CVXException e(3, "No table", "Query()", "Db.cpp", 7);
    EXPECT_EQ(e.GetDevString(),
              "VXException Type: Database Error Text: No table Details: Query() FileName: Db.cpp LineNum: 7");
    EXPECT_EQ(e.GetMessageboxParams(), 64u);
    // Without arguments the exception has type 0 and no user text.
    CVXException empty;
    EXPECT_EQ(empty.GetType(), 0);
    EXPECT_EQ(empty.GetUserString(), "");
}

// A known code brings its system text with the line end that belongs to it; for 987654 there is no
// text, and nothing follows the semicolon and blank.
TEST(LogWin32Error, HoldsCodeAndSystemText) {
    EXPECT_EQ(CLogWin32Error(2).ToString(),
              " GetLastError() = 2; The system cannot find the file specified.\r\n");
    EXPECT_EQ(CLogWin32Error(987654).ToString(), " GetLastError() = 987654; ");
    plat::sys::setLastError(5);
    // Without a code the constructor takes the last error of the system layer, so it has to come
    // right after the call that set it; another call in between could change the value.
    CLogWin32Error last;
    EXPECT_EQ(last.ToString(), " GetLastError() = 5; Access is denied.\r\n");
    CLogWin32Error copy(last);
    // Assignment replaces code and text together: nothing of error 5 is left.
    copy = CLogWin32Error(80);
    EXPECT_EQ(copy.ToString(), " GetLastError() = 80; The file exists.\r\n");
}

TEST(FormatVXError, FormatsIntoTarget) {
    std::string target = "old";
    // The old content is replaced, not added to.
    FormatVXError(target, "%s has %d pages", "Volume 1", 12);
    EXPECT_EQ(target, "Volume 1 has 12 pages");
}

// The icon flags must not disturb the choice of button: MB_YESNOCANCEL with a warning icon still
// answers IDYES. The text goes to stderr instead, which is captured so that it can be checked.
TEST(MessageBoxSink, AnswersTheFirstButtonWithoutASink) {
    mb::Sink* previous = mb::setSink(nullptr);
    const struct {
        unsigned flags;
        int answer;
    } cases[] = {{mb::MB_OK, mb::IDOK},
                 {mb::MB_OKCANCEL | mb::MB_ICONQUESTION, mb::IDOK},
                 {mb::MB_ABORTRETRYIGNORE, mb::IDABORT},
                 {mb::MB_YESNOCANCEL | mb::MB_ICONWARNING, mb::IDYES},
                 {mb::MB_YESNO, mb::IDYES},
                 {mb::MB_RETRYCANCEL, mb::IDRETRY}};
    testing::internal::CaptureStderr();
    for (const auto& c : cases) EXPECT_EQ(mb::show("Continue?", "", c.flags), c.answer) << c.flags;
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("Continue?\n"), std::string::npos);
    // The sink is a process-wide setting, so the one found at the start is put back.
    mb::setSink(previous);
}

using VXExceptionLogTest = FreshLoggerTest;

// The last argument picks the level: true logs at warn, false at debug. Level 0 lets both through;
// after the change to 2 the debug text is dropped although the exception is still thrown.
TEST_F(VXExceptionLogTest, ThrowLogsDeveloperTextAtWarnOrDebug) {
    StartLogger();
    Catch(2, "Cannot open", "Open()", true)->Delete();
    Catch(1, "Bad data", "", false)->Delete();
    CVXLogger::GetLogger()->SetLogLevel(2);
    Catch(1, "Not logged", "", false)->Delete();
    CVXLogger::Destroy();

    std::string content = testsupport::readFile(m_logFile);
    EXPECT_NE(content.find("WARN tzvx : VXException Type: File Error Text: Cannot open Details: Open() "
                           "FileName: Caller.cpp LineNum: 42\tvxexception "),
              std::string::npos)
        << content;
    EXPECT_NE(content.find(" void __cdecl ThrowVXExceptionFn(int,const char *,const char *,const char "
                           "*,unsigned long,bool) \n"),
              std::string::npos);
    // Empty details leave two blanks in a row between "Details:" and "FileName".
    EXPECT_NE(
        content.find("DEBUG tzvx : VXException Type: Invalid Data Error Text: Bad data Details:  FileName"),
        std::string::npos);
    EXPECT_EQ(content.find("Not logged"), std::string::npos);
}

TEST_F(VXExceptionLogTest, CatchSiteHelpersLogLocationAndText) {
    StartLogger(false, 1);
    g_destroyed = 0;
    // The text logged for this exception contains line breaks, so the checks below search the
    // whole file and not single messages.
    LogVXException(new CountedVXException(2, "Cannot read", "Read()", "a", 1), "Site.cpp", 9, true);
    LogMFCException(new CountedFrameworkException("Framework says no"), "Site.cpp", 10);
    LogMFCException(new CountedFrameworkException(""), "Site.cpp", 11);
    LogUnknownException("Site.cpp", 12);
    // The three objects passed in are freed; LogUnknownException has none to free.
    EXPECT_EQ(g_destroyed, 3);
    CVXLogger::Destroy();

    std::string content = testsupport::readFile(m_logFile);
    for (const char* expected :
         {"INFO tzvx :   VX Exception Logged: (Site.cpp) (9)  \n", "INFO tzvx : Cannot read\n\nRead() \n",
          "INFO tzvx :   MFC Exception Logged: (Site.cpp) (10)  \n", "INFO tzvx : Framework says no \n",
          "WARN tzvx :   Unk Exception Logged: (Site.cpp) (11) \tvxexception ",
          "WARN tzvx :   Unk Exception Logged: (Site.cpp) (12) \tvxexception ",
          " void __cdecl LogUnknownException(const char *,unsigned long) \n"})
        EXPECT_NE(content.find(expected), std::string::npos) << expected << "\n---\n" << content;
}

TEST_F(VXExceptionLogTest, GetErrorInfoLogsResultInLowerCaseHexFollowedByD) {
    StartLogger(false, 3);
    // The inner cast makes the value a negative int, and where long has 64 bits the sign fills the
    // upper half. The log must still show 80004005, the lower 32 bits.
    VXLogGetErrorInfo(static_cast<long>(static_cast<int>(0x80004005)), "Load the document");
    // The final d is a letter written after the hex digits, not a digit: 0x1F gives "1f" and then
    // "1fd".
    VXLogGetErrorInfo(0x1F, "Save");
    CVXLogger::Destroy();

    std::string content = testsupport::readFile(m_logFile);
    EXPECT_NE(content.find("ERROR tzvx : Load the document failed: HRESULT = 80004005d\tComErr "),
              std::string::npos)
        << content;
    EXPECT_NE(content.find("ERROR tzvx : Save failed: HRESULT = 1fd\tComErr "), std::string::npos);
    EXPECT_NE(content.find(" void __cdecl VXLogGetErrorInfo(long,const class ATL::CStringT<char,class "
                           "StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > &) \n"),
              std::string::npos);
}

}  // namespace
