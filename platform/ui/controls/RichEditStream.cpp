// Streaming text and RTF into rich-edit controls.
#include <QTextDocument>
#include <QTextEdit>
#include <vector>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/controls/ControlAccess.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/controls/RichEditImpl.h"

namespace plat::ui {

namespace {

// Bytes asked for in one call, and the size of the buffer the callback fills.
constexpr long kChunk = 4096;

// The static is built on first use, so a reader can be registered even while other files' statics
// are being set up.
RtfReader& rtfReader() {
    static RtfReader reader;
    return reader;
}

}  // namespace

void setRtfReader(RtfReader reader) {
    rtfReader() = std::move(reader);
}

bool hasRtfReader() {
    return static_cast<bool>(rtfReader());
}

const RtfReader& registeredRtfReader() {
    return rtfReader();
}

long RichEdit::streamIn(int format, const std::function<long(char* buffer, long size)>& read) {
    auto* edit = qobject_cast<QTextEdit*>(widgetOfControl(*this));
    if (edit == nullptr || !read) return 0;
    // The callback is asked for chunks until it gives nothing more.
    std::string bytes;
    std::vector<char> buffer(static_cast<std::size_t>(kChunk));
    for (;;) {
        const long got = read(buffer.data(), kChunk);
        if (got <= 0) break;
        // An answer above the chunk size is cut to what the buffer holds: 5000 counts as 4096.
        bytes.append(buffer.data(), static_cast<std::size_t>(std::min(got, kChunk)));
    }
    // The old text stays until the last chunk is in; the reader then starts with an empty
    // document.
    edit->clear();
    if ((format & kStreamRtf) != 0) {
        RtfTarget target{edit->document()};
        if (!rtfReader() || !rtfReader()(bytes, target)) {
            // Drops whatever the reader put in before it gave up. The old text does not come back.
            edit->clear();
            return 0;
        }
    } else {
        edit->setPlainText(gfx::qt::toQString(bytes));
    }
    return static_cast<long>(bytes.size());
}

}  // namespace plat::ui
