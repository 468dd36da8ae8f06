/*
 * Checks how a transcript view obtains its print handler. The fixture makes an image printer the
 * default and points the shared full-size setup at its own object; the tests then open a
 * transcript, register the factory and ask the view. The handler must be created once, carry the
 * view's document and page count, and be null without a factory or a default printer.
 */
#include <gtest/gtest.h>

#include "display/tests/TranscriptFixture.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "platform/ui/print/Printers.h"
#include "printing/PrintSetups.h"
#include "printing/TXPrintHandler.h"
#include "printing/iface/PrintHandlerFactory.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/TxPS.h"

namespace {

class PrintHandlerFactoryTest : public TranscriptFixture {
protected:
    void SetUp() override {
        TranscriptFixture::SetUp();
        plat::ui::print::PrinterInfo p;
        p.name = "Image 300";
        printers.addImagePrinter(p);
        plat::ui::print::setDefaultPrinter(p.name);
        CurrentPrintSetups().fullSize = &full;
    }
    void TearDown() override {
        // Registration outlives a single test, so it is cleared here; otherwise the null check
        // made before registering would depend on which test ran earlier.
        RegisterTranscriptPrintHandlerFactory(nullptr);
        SetPrintTheme(nullptr);
        TranscriptFixture::TearDown();
    }
    plat::ui::print::PrintTestDriver printers;
    CHdrFtr hdrFtr{"", "", ""};
    CTxPS full{hdrFtr, "", "", "", false};
};

TEST_F(PrintHandlerFactoryTest, TheRendererMakesItsTranscriptHandlerOnceThroughTheRegisteredFactory) {
    Open(3);
    EXPECT_EQ(view->GetPrintHandler(), nullptr) << "nothing registered";
    RegisterPrintHandlers();
    CPreviewHandler* handler = view->GetPrintHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(view->GetPrintHandler(), handler);
    auto* transcript = dynamic_cast<CTXPrintHandler*>(handler);
    ASSERT_NE(transcript, nullptr);
    EXPECT_EQ(transcript->GetTranscriptFile(), view->GetDocument());
    EXPECT_EQ(transcript->GetAuxData(), view->GetAuxData());
    EXPECT_EQ(transcript->GetPrintSetup(), &full);
    EXPECT_EQ(transcript->GetTranscriptPageCount(), 3);
}

TEST_F(PrintHandlerFactoryTest, WithoutADefaultPrinterThereIsNoHandler) {
    Open(1);
    RegisterPrintHandlers();
    plat::ui::print::setDefaultPrinter("");
    EXPECT_EQ(view->GetPrintHandler(), nullptr);
}

}  // namespace
