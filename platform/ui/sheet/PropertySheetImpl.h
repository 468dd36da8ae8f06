#pragma once
// For the window layer's .cpp files only: the Qt side of a property sheet.
#include <QFrame>
#include <QPointer>
#include <QTabBar>

#include "platform/ui/sheet/PropertySheet.h"

namespace plat::ui {

struct PropertySheet::Impl {
    QPointer<QTabBar> tabs;
    QPointer<QFrame> frame;  // the border around the pages
    std::string title;       // the caption, kept until the window exists
    bool switching = false;  // the tab bar is being set by code
};

// The sheet's tab bar, for the test driver; the page frame, for a wizard's own layout.
struct SheetAccess {
    static QTabBar* tabs(const PropertySheet& sheet) { return sheet.m_sheet->tabs; }
    static QPointer<QFrame>& frame(PropertySheet& sheet) { return sheet.m_sheet->frame; }
};

}  // namespace plat::ui
