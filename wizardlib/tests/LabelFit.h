#pragma once
#include <string>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"

// For the wizards' tests: the labels of dialog templates whose text does not fit the place the
// template gives it, measured in the control's own font on the dialog made from the template.
// A check box or radio button and a static without word wrap must hold the text on one line
// (beside the box, for the first two); a static that wraps must hold its wrapped lines.
namespace labelfit {

// The text as shown: "&x" shows x, "&&" shows "&".
inline std::string shownText(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// "template id: text" of each label of the registered templates with these ids that is cut off.
inline std::vector<std::string> clippedLabels(const std::vector<int>& templateIds) {
    namespace ui = plat::ui;
    namespace gfx = plat::gfx;
    // The check box's or radio button's mark and the gap after it, in pixels.
    constexpr int kMark = 20;
    std::vector<std::string> clipped;
    gfx::Image scratch(1, 1);
    gfx::DC dc(scratch);
    for (const int id : templateIds) {
        const ui::DialogTemplate* found = ui::res::findDialog(id);
        if (found == nullptr) continue;
        ui::DialogTemplate shown = *found;
        shown.visible = false;
        ui::Dialog dialog(shown, nullptr);
        if (!dialog.createModeless()) continue;
        for (const ui::Control& control : dialog.children()) {
            const ui::ControlKind kind = control.kind();
            const bool mark = kind == ui::ControlKind::CheckBox || kind == ui::ControlKind::RadioButton;
            if (!mark && kind != ui::ControlKind::Static) continue;
            const std::string text = shownText(control.text());
            if (text.empty()) continue;
            const gfx::Rect place = control.rect();
            dc.selectFont(control.font());
            gfx::Rect oneLine{0, 0, 0, 0};
            dc.drawText(text, oneLine, gfx::dt::kSingleLine | gfx::dt::kCalcRect | gfx::dt::kNoPrefix);
            const int room = place.width() - (mark ? kMark : 0);
            bool fits = oneLine.width() <= room && oneLine.height() <= place.height();
            if (!fits && !mark) {
                gfx::Rect wrapped{0, 0, room, 0};
                dc.drawText(text, wrapped, gfx::dt::kWordBreak | gfx::dt::kCalcRect | gfx::dt::kNoPrefix);
                fits = wrapped.height() <= place.height() && wrapped.width() <= room;
            }
            if (!fits) clipped.push_back(std::to_string(id) + ": " + text);
        }
        dialog.destroy();
    }
    return clipped;
}

}  // namespace labelfit
