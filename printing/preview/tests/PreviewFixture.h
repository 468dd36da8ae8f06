#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/tests/TestTranscript.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "platform/ui/print/Printers.h"
#include "printing/PrintEngine.h"
#include "printing/PrintSetups.h"
#include "printing/RtfPrintHandler.h"
#include "printing/TXPrintHandler.h"
#include "printing/tests/PrintTestSupport.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/TxPS.h"
#include "rtf/RtfReader.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace previewtest {

inline constexpr const char* kImagePrinter = "Image 100";

// A transcript handler that remembers the pages it drew on a printer and can answer another
// print type (the condensed kind) or throw while drawing.
class ProbeHandler : public CTXPrintHandler {
public:
    using CTXPrintHandler::CTXPrintHandler;
    int printType = 1;
    std::vector<int> printed;
    std::function<void()> onDraw;
    int GetPrintType() override { return printType; }
    bool OnDrawPage(plat::gfx::DC& out, plat::gfx::DC& ref, int page, float zoom, bool back,
                    int base) override {
        if (onDraw) onDraw();
        if (zoom == 2.0f && &out == &ref) printed.push_back(page);
        return CTXPrintHandler::OnDrawPage(out, ref, page, zoom, back, base);
    }
};

// The printers, setups and a transcript of 40 pages numbered from 10 on a 100-dpi image printer.
class PreviewFixture : public ::testing::Test {
protected:
    // The windows of derived fixtures need the application before their members are made.
    PreviewFixture() { plat::ui::ensureApplication(); }

    void SetUp() override {
        plat::ui::ensureApplication();
        rtf::RegisterWithWindowLayer();
        plat::ui::print::PrinterInfo p;
        p.name = kImagePrinter;
        p.device = printtest::printerSpec(100);
        jobs = printers.addImagePrinter(p);
        plat::ui::print::setDefaultPrinter(p.name);
        CPrintEngine::RecordPdfPrinterName();
        for (CTxPS* s : {&full, &condensed}) {
            s->m_nStartFullSized = -1;
            s->m_nEndFullSized = -1;
            s->m_nTopMargin = s->m_nBottomMargin = s->m_nLeftMargin = s->m_nRightMargin = 1000;
        }
        SetPrintTheme(nullptr);
        CurrentPrintSetups().fullSize = &full;
        CurrentPrintSetups().condensed = &condensed;
        CurrentPrintSetups().cover = &full;
        aux.m_strTxTitle = "Smith deposition";
    }
    void TearDown() override {
        sessions.CloseAllSessions();
        CurrentPrintSetups().cover = nullptr;
        SetPrintTheme(nullptr);
        CThemeManager::DestroyThemeMgr(false);
    }

    CTXFile* transcript(int pages = 40, std::uint32_t firstNumber = 10) {
        const std::string path = WriteTestTranscriptPages("t.ptx", TestPages(pages, 25), aux, firstNumber);
        return sessions.OpenSession(path.c_str(), "");
    }

    plat::ui::print::PrintTestDriver printers;
    std::shared_ptr<plat::gfx::ImageJobLog> jobs;
    plat::ui::TestDriver driver;
    CTXSessionMgr sessions;
    CTXAuxData aux;
    CHdrFtr hdrFtr{"", "", ""};
    CTxPS full{hdrFtr, "", "", "", false};
    CTxPS condensed{hdrFtr, "", "", "", true};
};

}  // namespace previewtest
