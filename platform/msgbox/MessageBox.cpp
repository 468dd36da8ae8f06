#include "platform/msgbox/MessageBox.h"

#include <atomic>
#include <cstdio>

namespace plat::msgbox {
namespace {

std::atomic<Sink*> g_sink{nullptr};

// With nobody to ask, the answer is that of the box's first (default) button.
int firstButtonAnswer(unsigned flags) {
    switch (flags & 0xF) {
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDRETRY;
        default:
            return IDOK;
    }
}

}  // namespace

Sink* setSink(Sink* sink) {
    return g_sink.exchange(sink);
}

int show(const std::string& text, const std::string& caption, unsigned flags) {
    if (Sink* sink = g_sink.load()) return sink->show(text, caption, flags);
    std::string line = caption.empty() ? text : caption + ": " + text;
    std::fprintf(stderr, "%s\n", line.c_str());
    return firstButtonAnswer(flags);
}

}  // namespace plat::msgbox
