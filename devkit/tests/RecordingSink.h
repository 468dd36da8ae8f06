#pragma once
#include <string>
#include <vector>

#include "platform/msgbox/MessageBox.h"

namespace devkittest {

// Records every message box instead of showing it, and answers with a chosen button.
class RecordingSink : public plat::msgbox::Sink {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned flags;
    };

    RecordingSink() : m_previous(plat::msgbox::setSink(this)) {}
    ~RecordingSink() override { plat::msgbox::setSink(m_previous); }

    int show(const std::string& text, const std::string& caption, unsigned flags) override {
        boxes.push_back({text, caption, flags});
        return answer;
    }

    std::vector<Box> boxes;
    int answer = plat::msgbox::IDOK;

private:
    plat::msgbox::Sink* m_previous;
};

}  // namespace devkittest
