#pragma once
// For the window layer's .cpp files only.
#include <functional>
#include <string_view>

class QTextEdit;
class QTextDocument;

namespace plat::ui {

// Gives a rich-edit widget its embedded-object state and its context menu; commands the control
// does not carry out itself go to routeOther.
void setUpRichEdit(QTextEdit* edit, std::function<void(int)> routeOther);

// What an RTF reader fills: the control's document, empty when the reader starts.
struct RtfTarget {
    QTextDocument* document = nullptr;
    // The document is only laid out (printed), never edited or saved.
    bool layoutOnly = false;
};

// The reader the program registered (empty when none), for the layer's other RTF readers.
const std::function<bool(std::string_view, RtfTarget&)>& registeredRtfReader();

}  // namespace plat::ui
