// The reader behind the window layer's RTF stream-in point.
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/controls/RichEditImpl.h"
#include "rtf/RtfReader.h"

namespace rtf {

void RegisterWithWindowLayer() {
    plat::ui::setRtfReader([](std::string_view text, plat::ui::RtfTarget& target) {
        if (target.document == nullptr || !Read(text, *target.document).ok()) return false;
        if (target.layoutOnly) BreakLongRuns(*target.document);
        return true;
    });
}

}  // namespace rtf
