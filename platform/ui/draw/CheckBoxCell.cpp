/*
 * Paints a check box centred in a cell, taking both its size and its look from the application's
 * current Qt style so that the two agree.
 */
#include "platform/ui/draw/CheckBoxCell.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/gfx/QtBridge.h"

namespace plat::ui {

gfx::Size checkBoxSize() {
    const QStyle* style = QApplication::style();
    return gfx::Size{style->pixelMetric(QStyle::PM_IndicatorWidth),
                     style->pixelMetric(QStyle::PM_IndicatorHeight)};
}

void drawCheckBox(gfx::DC& dc, const gfx::Rect& cell, CheckState state, bool enabled) {
    const gfx::Size size = checkBoxSize();
    QStyleOptionButton option;
    // A 16 by 16 indicator in a 40 by 24 cell starts 12 from the left and 4 from the top. In a
    // cell smaller than the box the offsets can turn negative, and the box overhangs.
    option.rect = QRect(cell.left + (cell.width() - size.cx) / 2, cell.top + (cell.height() - size.cy) / 2,
                        size.cx, size.cy);
    option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
    switch (state) {
        case CheckState::Unchecked:
            option.state |= QStyle::State_Off;
            break;
        case CheckState::Checked:
            option.state |= QStyle::State_On;
            break;
        case CheckState::Mixed:
            option.state |= QStyle::State_NoChange;
            break;
    }
    option.palette = QApplication::palette();
    if (!enabled) option.palette.setCurrentColorGroup(QPalette::Disabled);
    QPainter& painter = gfx::qt::painterOf(dc);
    // The painter belongs to the DC, so the antialiasing hint must not leak into later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    painter.restore();
    gfx::qt::markTouched(dc, option.rect);
}

}  // namespace plat::ui
