#include "platform/msgbox/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace plat::msgbox {
namespace {

std::atomic<Sink*> g_sink{nullptr};
std::atomic<bool> g_unattended{false};

// The boxes answered unattended; never destroyed, so that a box shown while the process ends
// finds it.
struct UnattendedRecord {
    std::mutex mutex;
    std::vector<UnattendedBox> boxes;
};
UnattendedRecord& unattendedRecord() {
    static auto* record = new UnattendedRecord;
    return *record;
}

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

void setUnattended(bool unattended) {
    g_unattended = unattended;
}

bool isUnattended() {
    return g_unattended;
}

int answerUnattended(const std::string& text, const std::string& caption, unsigned flags, int answer) {
    std::fprintf(stderr, "message box answered unattended (%d): %s%s%s\n", answer, caption.c_str(),
                 caption.empty() ? "" : ": ", text.c_str());
    UnattendedRecord& record = unattendedRecord();
    const std::lock_guard<std::mutex> lock(record.mutex);
    // A process that never takes its record keeps the latest boxes only.
    constexpr std::size_t kKept = 1000;
    if (record.boxes.size() >= kKept) record.boxes.erase(record.boxes.begin());
    record.boxes.push_back({text, caption, flags, answer});
    return answer;
}

std::vector<UnattendedBox> takeUnattendedBoxes() {
    UnattendedRecord& record = unattendedRecord();
    const std::lock_guard<std::mutex> lock(record.mutex);
    return std::exchange(record.boxes, {});
}

}  // namespace plat::msgbox
