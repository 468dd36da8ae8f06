#pragma once
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/frame/MenuBar.h"
#include "platform/ui/frame/ToolBar.h"

class CViewerMainFrame;

// The viewer's menu bar (menu 129): it handles the bundle-level commands itself, since the
// frame asks its command bars first: open, the bundle save formats, bundle properties, options,
// the bundle cover page and court-reporter scheduling.
class CViewerMenuBar : public plat::ui::MenuBar, public CEventProducer, public CEventConsumer {
public:
    explicit CViewerMenuBar(CViewerMainFrame& frame);
    const char* GetRegistryName() override { return "CViewerMenuBar"; }

    void OnOpen();
    void OnSaveBundleAs(int format);
    void OnOptions();
    void OnBundleCoverPage();
    void OnScheduleCourtReporter();

private:
    CViewerMainFrame& m_frame;
};

// The tool bar "Bundle" (tool bar 8158): "Save As" and the bundle's properties. Its "Save As"
// button is handled by the menu bar's entry for it.
class CViewerBundleToolbar : public plat::ui::ToolBar, public CEventProducer, public CEventConsumer {
public:
    explicit CViewerBundleToolbar(CViewerMainFrame& frame);
    const char* GetRegistryName() override { return "CViewerBundleToolbar"; }

    // Makes the bar from tool bar 8158 with its captions and tooltips; false when it cannot.
    bool Create();

private:
    CViewerMainFrame& m_frame;
};

// File > Properties and the tool bar's button: the bundle's properties for a bundle with a
// path (saved after OK), otherwise the selected item's (command 32845 to the frame).
void OnBundleProperties(CViewerMainFrame& frame);
