#pragma once
// A transcript-printing test's set-up: a 300-dpi image printer as the default printer, the
// current full-size and condensed setups with 1-inch margins and no full-size pages, no print
// theme, and a session manager with the aux data its transcripts are written with.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "platform/ui/print/Printers.h"
#include "printing/PrintSetups.h"
#include "printing/tests/PrintTestSupport.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/TxPS.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace printtest {

class TranscriptPrintFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::ensureApplication();
        plat::ui::print::PrinterInfo p;
        p.name = "Image 300";
        p.device = printerSpec(300);
        printers.addImagePrinter(p);
        plat::ui::print::setDefaultPrinter(p.name);
        for (CTxPS* s : {&full, &condensed}) {
            s->m_nStartFullSized = -1;
            s->m_nEndFullSized = -1;
            s->m_nTopMargin = s->m_nBottomMargin = s->m_nLeftMargin = s->m_nRightMargin = 1000;
        }
        SetPrintTheme(nullptr);
        CurrentPrintSetups().fullSize = &full;
        CurrentPrintSetups().condensed = &condensed;
        aux.m_strTxTitle = "Smith deposition";
    }
    void TearDown() override {
        sessions.CloseAllSessions();
        SetPrintTheme(nullptr);
        CThemeManager::DestroyThemeMgr(false);
    }

    plat::ui::print::PrintTestDriver printers;
    plat::ui::TestDriver driver;
    CTXSessionMgr sessions;
    CTXAuxData aux;
    CHdrFtr hdrFtr{"", "", ""};
    CTxPS full{hdrFtr, "", "", "", false};
    CTxPS condensed{hdrFtr, "", "", "", true};
};

}  // namespace printtest
