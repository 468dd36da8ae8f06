/*
 * Pins down the failures an export can end with. The first test calls each throwing helper and
 * compares code, text, details and source position with a table; the second sends various
 * exceptions through RunGuarded and checks which code comes out. Failures are thrown as pointers,
 * so each handler calls Delete once it has read what it needs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "devkit/VXException.h"
#include "exchange/CaseExportException.h"
#include "exchange/PubCaseExportBase.h"

namespace {

struct FailureCase {
    const char* name;
    std::function<void()> raise;
    int code;
    const char* text;
    const char* details;
    bool position;
};

TEST(CaseExportExceptionTest, EachHelperThrowsItsCodeTextDetailsAndPosition) {
    // Each row passes its own line number, rising by one from 10, and the loop counts along. A new
    // row must therefore take the next number in sequence, or the position check fails from there
    // on. The two rows with code 1 share a text and differ in details: "disk full" comes from the
    // wrapped exception, while raising by code leaves them empty.
    const FailureCase cases[] = {
        {"invalid data", [] { ThrowCaseExportInvalidData("a.cpp", 10); }, 0,
         "Invalid internal data encountered during export.", "", true},
        {"file error",
         [] { ThrowCaseExportFileError(new CVXException(2, "disk full", nullptr, "x", 1), "b.cpp", 11); }, 1,
         "A file I/O operation failed during export.", "disk full", true},
        {"file error by code", [] { ThrowCaseExportError(1, "c.cpp", 12); }, 1,
         "A file I/O operation failed during export.", "", true},
        {"database", [] { ThrowCaseExportDaoError("table locked", "d.cpp", 13); }, 2,
         "A database operation failed during export.", "table locked", true},
        {"memory", [] { ThrowCaseExportMemoryError("std::bad_alloc", "e.cpp", 14); }, 3,
         "A memory operation failed during export.", "std::bad_alloc", true},
        {"unsupported", [] { ThrowCaseExportUnsupported("f.cpp", 15); }, 4,
         "An unsupported operation was attempted during export", "", false},
        {"undetermined", [] { ThrowCaseExportUndetermined("g.cpp", 16); }, 6,
         "An undetermined error occurred during export.", "", false},
        {"path too long", [] { ThrowCaseExportPathTooLong("h.cpp", 17); }, 7,
         "The Export file path (including necessary subfolders) is too long.\n"
         " Choose a destination with a shorter path name.",
         "", true},
    };
    int line = 10;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
            ADD_FAILURE() << "nothing thrown";
        } catch (cui::CCaseExportFailure* failure) {
            // The print controller's catch: by the interface pointer.
            auto* e = dynamic_cast<CCaseExportException*>(failure);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->GetErrorCode(), c.code);
            EXPECT_EQ(failure->GetText(), c.text);
            EXPECT_EQ(failure->GetDetails(), c.details);
            std::string text;
            e->GetErrorText(text);
            EXPECT_EQ(text, c.text);
            EXPECT_EQ(e->GetSourceLine(), c.position ? line : 0);
            EXPECT_EQ(e->GetSourceFile().empty(), !c.position);
            e->Delete();
        }
        // Stands after the handler so that the count advances even when a helper threw nothing.
        ++line;
    }
}

TEST(CaseExportExceptionTest, ExportGuardMapsForeignFailures) {
    // Gives the code of the failure that leaves RunGuarded, or -1 when the work ends normally. The
    // code is copied out before Delete, since the object is not to be used afterwards.
    const auto codeOf = [](const std::function<void()>& work) {
        try {
            CPubCaseExportBase::RunGuarded(work);
        } catch (CCaseExportException* e) {
            const int code = e->GetErrorCode();
            e->Delete();
            return code;
        }
        return -1;
    };
    EXPECT_EQ(codeOf([] { throw std::bad_alloc(); }), 3);
    // A foreign exception keeps neither its own code 10 nor its meaning as a cancel; it becomes
    // the undetermined failure 6, as the thrown int below does.
    EXPECT_EQ(
        codeOf([] { ThrowVXExceptionFn(10, "The user cancelled the operation.", nullptr, "x", 1, false); }),
        6);
    EXPECT_EQ(codeOf([] { throw 42; }), 6);
    // An export failure passes through with its own code instead of being turned into 6.
    EXPECT_EQ(codeOf([] { ThrowCaseExportPathTooLong("x", 1); }), 7);
    EXPECT_EQ(codeOf([] {}), -1);
}

}  // namespace
