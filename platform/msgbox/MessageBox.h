#pragma once
#include <string>
#include <vector>

// Message boxes of the whole process go through one sink. The window layer installs a sink
// that shows real boxes; tests install one that records them. The implementation lives in
// the shared library plat_msgbox, so every module of a process shares the same sink.
#define PLAT_MSGBOX_API __attribute__((visibility("default")))

namespace plat::msgbox {

// Buttons (low four bits of the flags).
constexpr unsigned MB_OK = 0;
constexpr unsigned MB_OKCANCEL = 1;
constexpr unsigned MB_ABORTRETRYIGNORE = 2;
constexpr unsigned MB_YESNOCANCEL = 3;
constexpr unsigned MB_YESNO = 4;
constexpr unsigned MB_RETRYCANCEL = 5;
// Icons.
constexpr unsigned MB_ICONERROR = 16;
constexpr unsigned MB_ICONQUESTION = 32;
constexpr unsigned MB_ICONWARNING = 48;
constexpr unsigned MB_ICONINFORMATION = 64;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class PLAT_MSGBOX_API Sink {
public:
    virtual ~Sink() = default;
    // Shows one box and returns the answer (IDOK, IDYES, ...). An empty caption means the
    // program's name.
    virtual int show(const std::string& text, const std::string& caption, unsigned flags) = 0;
};

// Installs a sink (not owned; null removes it) and returns the previous one.
PLAT_MSGBOX_API Sink* setSink(Sink* sink);

// Shows a box through the installed sink. Without a sink the text goes to stderr and the
// answer is that of the first button (IDOK, IDABORT, IDYES or IDRETRY), as if the user had
// pressed Enter on the default button.
PLAT_MSGBOX_API int show(const std::string& text, const std::string& caption, unsigned flags);

// Unattended processes (test programs): no box may wait for a click that will never come.
// While the process is unattended, a sink that would show a box on the screen answers it at once
// with its default button through answerUnattended instead. Sinks that answer by themselves,
// such as a test's recording sink, are not affected.
PLAT_MSGBOX_API void setUnattended(bool unattended);
PLAT_MSGBOX_API bool isUnattended();

// A box answered without anyone seeing it.
struct UnattendedBox {
    std::string text;
    std::string caption;
    unsigned flags = 0;
    int answer = 0;
};

// Records a box answered unattended with the given answer (one line on stderr, and kept for
// unattendedBoxes) and returns the answer.
PLAT_MSGBOX_API int answerUnattended(const std::string& text, const std::string& caption, unsigned flags,
                                     int answer);

// The boxes answered unattended since the last call, oldest first; the record is emptied.
PLAT_MSGBOX_API std::vector<UnattendedBox> takeUnattendedBoxes();

}  // namespace plat::msgbox
