/*
 * Finalizes a converted body into a container, opens it in a session and copies each page into
 * plain values that tests can compare. The global theme manager must be available, because its
 * pointer is dereferenced to build the raw file.
 */
#include "importlib/tests/support/TranscriptReadBack.h"

#include <gtest/gtest.h>

#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace importtest {

std::vector<ReadPage> FinalizeAndReadBack(const std::string& body) {
    const std::string path = body + ".ptx";
    CTXAuxData aux;
    CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
    EXPECT_TRUE(raw.FinalizeTranscript(body.c_str(), path.c_str(), {}, aux));
    std::vector<ReadPage> pages;
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(path.c_str(), nullptr);
    EXPECT_NE(file, nullptr);
    // EXPECT doesn't stop the function, so a failed open returns an empty list here.
    if (!file) return pages;
    for (unsigned i = 0; i < file->GetPageCount(); ++i) {
        CTranscriptPage* page = file->GetPage(i);
        EXPECT_NE(page, nullptr);
        // Leaves the loop rather than the function, so the session is still closed and the pages
        // read so far are returned.
        if (!page) break;
        ReadPage p;
        p.number = static_cast<int>(page->GetPageNumber());
        p.flags = page->GetPageFlags();
        p.header = page->GetHeader();
        p.footer = page->GetFooter();
        for (CNumberedLine* l = page->GetFirstLine(); l; l = l->GetNext()) {
            p.lines.emplace_back(l->GetLineNumber(), l->GetText());
            // A null label is stored as an empty string, which keeps labels[i] in step with
            // lines[i].
            p.labels.push_back(l->GetLabel() ? l->GetLabel() : "");
        }
        // Released only after its header, footer and lines have been copied into p.
        file->ReleasePage(page);
        pages.push_back(p);
    }
    sessions.CloseSession(file);
    return pages;
}

}  // namespace importtest
