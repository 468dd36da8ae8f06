#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/zip/tests/support/TestZipWriter.h"
#include "importlib/readers/ptf/tests/support/PtfGen.h"
#include "importlib/readers/sanction/tests/support/SanctionDatabaseGen.h"
#include "importlib/readers/tvx/tests/support/TvxGen.h"
#include "importlib/tests/support/TextTranscriptGen.h"
#include "platform/fs/FileSystem.h"
#include "platform/proc/Process.h"
#include "platform/sys/KnownFolders.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ModalDriver.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/sheet/PropertySheet.h"
#include "platform/ui/sheet/WizardSheet.h"
#include "printstyles/ThemeManager.h"
#include "tools/impora-host/DesignationCsv.h"
#include "tools/impora-host/HostOptions.h"
#include "tools/impora-host/ImporaHost.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

constexpr int kNext = 12324;
constexpr int kFinish = 12325;
constexpr int kCancel = 2;

// The program itself, run to its end with a scratch home; its exit code and what it printed.
struct ProgramRun {
    std::uint32_t code = 0;
    std::string output;
};

ProgramRun runProgram(const std::vector<std::string>& args, bool withoutDisplay = false,
                      const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    const fs::path log = testsupport::makeTempDir("run") / "output.txt";
    plat::proc::RunOptions options;
    options.seconds = 30;
    options.logFile = log.string();
    options.start.newGroup = true;
    if (withoutDisplay)
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            if (std::none_of(environment.begin(), environment.end(),
                             [&](const auto& set) { return set.first == name; }))
                options.start.unsetEnvironment.push_back(name);
    options.start.environment = environment;
    ProgramRun run;
    EXPECT_EQ(plat::proc::runLimited(IMPORA_HOST_PROGRAM, args, options, run.code),
              plat::proc::RunEnd::Exited);
    run.output = testsupport::readFile(log);
    return run;
}

// The user at the screen, for the wizards run by the host: every dialog and message box of the
// run comes here. The wizard's own steps are a script of actions on its window; the other
// dialogs are answered by what `otherDialog` does, else with OK.
class UserAtScreen : public ui::ModalDriver {
public:
    UserAtScreen() : m_previous(ui::setModalDriver(this)) {}
    ~UserAtScreen() override { ui::setModalDriver(m_previous); }
    UserAtScreen(const UserAtScreen&) = delete;
    UserAtScreen& operator=(const UserAtScreen&) = delete;

    // Acts on the wizard's window (its buttons and its pages' controls by id); the run ends when
    // the wizard ends.
    std::function<void(ui::Dialog&)> onWizard;
    // Answers another dialog; returns its result (-1 when the action ended it).
    std::function<int(ui::Dialog&)> otherDialog;

    std::vector<std::string> boxes;
    std::vector<std::string> boxCaptions;
    std::vector<unsigned> boxFlags;
    std::vector<std::string> captions;
    // Hears each box before it is answered.
    std::function<void(const ui::MessageBoxRequest&)> onBox;
    // Past this many boxes in a row every box is answered with Cancel where it has one, so that
    // a box that comes back each time Enter answers it ends instead of looping.
    std::size_t boxesBeforeCancel = static_cast<std::size_t>(-1);

    int runDialog(ui::Dialog& dialog) override {
        captions.push_back(dialog.text());
        // The wizard is the first dialog of the run, the others open within it.
        if (m_depth++ == 0 && onWizard) {
            onWizard(dialog);
            --m_depth;
            return ui::IDCANCEL;
        }
        int answer = ui::IDOK;
        if (otherDialog) answer = otherDialog(dialog);
        --m_depth;
        return answer;
    }
    int answerMessageBox(const ui::MessageBoxRequest& box) override {
        boxes.push_back(box.text);
        boxCaptions.push_back(box.caption);
        boxFlags.push_back(box.flags);
        if (onBox) onBox(box);
        const std::vector<int> answers = ui::buttonAnswers(box.flags);
        if (boxes.size() > boxesBeforeCancel &&
            std::find(answers.begin(), answers.end(), ui::IDCANCEL) != answers.end())
            return ui::IDCANCEL;
        return ui::defaultButtonAnswer(box.flags);
    }
    int answerMenu(const ui::MenuRequest&) override { return 0; }
    void beep(unsigned) override {}

private:
    ui::ModalDriver* m_previous;
    int m_depth = 0;
};

// Presses the button when it is there and enabled; false otherwise.
bool press(ui::Dialog& wizard, int id) {
    // The pages set the buttons through posted messages.
    ui::processEvents();
    ui::Control button = wizard.control(id);
    if (button.isValid()) {
        if (!button.isEnabled() || !button.isVisible()) return false;
        button.click();
        ui::processEvents();
        return true;
    }
    // A control of the active page, which the page's own window holds.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        for (auto* found : top->findChildren<QAbstractButton*>(QStringLiteral("id%1").arg(id))) {
            if (!found->isVisible() || !found->isEnabled()) continue;
            found->click();
            ui::processEvents();
            return true;
        }
    }
    return false;
}

// A deposition as a court reporter's program writes it: Windows-1252 text, 25 numbered lines a
// page under a caption, the page number below them, pages ended by form feeds.
std::string depositionLine(int page, int line) {
    static const char* const script[] = {
        "Q.   Please state your full name for the record.",
        "A.   Ana Mu\xF1oz.",
        "Q.   Ms. Mu\xF1oz, where were you on the evening of March 3rd?",
        "A.   At the \x93"
        "Blue Door\x94 caf\xE9 on Elm Street.",
        "Q.   Who else was there?",
        "A.   My brother and two of his friends.",
        "MR. HALE:   Objection; foundation.",
        "THE WITNESS:   I saw them come in.",
        "Q.   What time did they arrive?",
        "A.   About a quarter past nine, I\x92"
        "d say.",
        "Q.   And you are sure of that?",
    };
    return script[(page * 7 + line) % std::size(script)];
}

struct SourceLine {
    int number;
    std::string text;
};
struct SourcePage {
    int number = 0;
    std::vector<SourceLine> lines;
};

// Reads the text file back without the project's readers: a page ends at a form feed, a
// numbered line is its number, two or more blanks and its text, the page number stands alone.
std::vector<SourcePage> readSource(const fs::path& path) {
    std::vector<SourcePage> pages;
    std::stringstream pageTexts(testsupport::readFile(path));
    const std::regex numbered(R"(^\s*(\d{1,2})\s{2,}(\S.*?)\s*$)");
    const std::regex pageNumber(R"(^\s*(\d+)\s*$)");
    for (std::string pageText; std::getline(pageTexts, pageText, '\f');) {
        SourcePage page;
        std::stringstream lines(pageText);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::smatch match;
            if (std::regex_match(line, match, numbered))
                page.lines.push_back({std::stoi(match[1]), match[2]});
            else if (std::regex_match(line, match, pageNumber))
                page.number = std::stoi(match[1]);
        }
        if (!page.lines.empty()) pages.push_back(page);
    }
    return pages;
}

std::vector<SourcePage> readTranscript(const fs::path& path) {
    std::vector<SourcePage> pages;
    CTXSessionMgr sessions;
    // The session manager takes the system's name of the file.
    CTXFile* file = sessions.OpenSession(plat::fs::fromHost(path.string()).c_str(), nullptr);
    EXPECT_NE(file, nullptr) << path;
    if (file == nullptr) return pages;
    for (unsigned i = 0; i < file->GetPageCount(); ++i) {
        CTranscriptPage* page = file->GetPage(i);
        if (page == nullptr) break;
        SourcePage read;
        read.number = static_cast<int>(page->GetPageNumber());
        for (CNumberedLine* line = page->GetFirstLine(); line != nullptr; line = line->GetNext())
            read.lines.push_back({line->GetLineNumber(), line->GetText()});
        file->ReleasePage(page);
        pages.push_back(read);
    }
    sessions.CloseSession(file);
    return pages;
}

std::vector<std::vector<std::string>> printedLines(const std::string& output, const std::string& kind) {
    std::vector<std::vector<std::string>> lines;
    std::stringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream cut(line);
        for (std::string field; std::getline(cut, field, '\t');) fields.push_back(field);
        if (line.back() == '\t') fields.emplace_back();
        if (!fields.empty() && fields.front() == kind) lines.push_back(fields);
    }
    return lines;
}

// The rows of the transcript wizards' summary list (File, First Page, Pages, Lines per Page).
std::vector<std::vector<std::string>> summaryRows() {
    std::vector<std::vector<std::string>> rows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        for (auto* list : top->findChildren<QTreeWidget*>()) {
            if (!list->isVisible() || list->headerItem()->text(0) != QStringLiteral("File")) continue;
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                std::vector<std::string> row;
                for (int c = 0; c < list->columnCount(); ++c)
                    row.push_back(list->topLevelItem(i)->text(c).toStdString());
                rows.push_back(row);
            }
        }
    }
    return rows;
}

// Presses Enter where the keys are in the wizard.
void pressEnter(ui::Dialog& wizard) {
    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle().toStdString() == wizard.text()) window = top;
    if (window == nullptr) {
        ADD_FAILURE() << "no window " << wizard.text();
        return;
    }
    window->activateWindow();
    ui::waitForEvents([&] { return QApplication::activeWindow() == window; }, testsupport::kHangBoundMs);
    QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    ui::processEvents();
}

// A transcript wizard walked as a person does: Next (or Finish) through the pages until the
// summary offers Close, then Close (or Enter). What the summary listed, and the page it stuck
// on when it never got there.
struct TranscriptWalk {
    bool enterCloses = false;
    std::string stuck;
    bool reachedSummary = false;
    bool endedByEnter = false;
    std::vector<std::vector<std::string>> summary;

    void operator()(ui::Dialog& wizard) {
        for (int steps = 0; steps < 20; ++steps) {
            if (wizard.control(kCancel).text() == "Close") {
                reachedSummary = true;
                summary = summaryRows();
                if (enterCloses) {
                    pressEnter(wizard);
                    endedByEnter = wizard.isEnded() && wizard.result() == kFinish;
                    if (endedByEnter) return;
                }
                press(wizard, kCancel);
                return;
            }
            if (!press(wizard, kNext) && !press(wizard, kFinish)) break;
        }
        stuck = wizard.text();
        press(wizard, kCancel);
    }
};

// The names of the files in a folder.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ImporaHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        dir = testsupport::makeTempDir("host");
    }
    int run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return imporahost::RunHost(args, out, err);
    }
    // The bundle viewer's wizard on one input, walked with Next to the summary and closed; the
    // transcripts go to a fresh output folder. Its exit code.
    int importWithPub(const fs::path& input) {
        outDir = testsupport::makeTempDir("out");
        walk = TranscriptWalk{};
        user.onWizard = std::ref(walk);
        return run({"pub", input.string(), "--out", outDir.string()});
    }

    // A text transcript of 8 pages whose third is short, so that the reader asks about it.
    fs::path hearingWithAShortPage() const {
        const fs::path text = dir / "Hearing.txt";
        importtest::TextTranscriptLayout layout;
        layout.pages = 8;
        layout.pageLines = {{3, 20}};
        importtest::WriteTextTranscript(text, layout);
        return text;
    }

    fs::path dir;
    std::ostringstream out;
    std::ostringstream err;
    UserAtScreen user;
    TranscriptWalk walk;
    fs::path outDir;
};

}  // namespace

// The program as a person starts it: its usage, and each bad argument refused with a message
// that names it, before any window opens (no display is needed).
TEST(ImporaHostProgram, PrintsItsUsageAndRefusesBadArgumentsNamingThem) {
    const ProgramRun help = runProgram({"--help"});
    EXPECT_EQ(help.code, 0u);
    for (const char* part :
         {"usage: impora-host WIZARD", "pub", "tz", "vlm", "scx", "designations", "document", "pleading",
          "research", "keyfacts", "--out DIR", "--update FILE.ptx", "--open"})
        EXPECT_NE(help.output.find(part), std::string::npos) << part;

    const fs::path folder = testsupport::makeTempDir("args");
    const std::string csv = (folder / "facts.csv").string();
    const std::string ptx = (folder / "old.ptx").string();
    testsupport::writeFile(csv, "Title\r\nA\r\n");
    testsupport::writeFile(ptx, "not a transcript");
    // A name the system cannot keep as typed: its Greek letters have no Windows-1252 form.
    const std::string greek =
        (folder / "D\xC3\xA9position \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 de Zo\xC3\xAB.txt").string();
    testsupport::writeFile(greek, "text\n");
    fs::create_directories(folder / "\xCE\xA9");
    struct Case {
        std::vector<std::string> args;
        std::string named;  // what the message must name
    };
    const Case cases[] = {
        {{}, "no wizard given"},
        {{"transcripts"}, "\"transcripts\""},
        {{"pub", "--fast"}, "\"--fast\""},
        {{"pub", (folder / "nope.txt").string()}, (folder / "nope.txt").string()},
        {{"pub", folder.string()}, folder.string()},
        {{"pub", "--out", (folder / "missing").string()}, (folder / "missing").string()},
        {{"pub", "--out"}, "--out needs a value"},
        {{"vlm", "--update", ptx}, "vlm"},
        {{"pub", "--update", (folder / "gone.ptx").string()}, (folder / "gone.ptx").string()},
        {{"keyfacts", csv}, csv},
        {{"designations", csv, csv}, "takes one file"},
        {{"document", "--open"}, "--open"},
        {{"pub", "--out", folder.string(), greek},
         greek + "\": the name holds characters that cannot be kept: U+03A9 GREEK CAPITAL LETTER OMEGA, U+03BC "
                 "GREEK SMALL LETTER MU, U+03AD GREEK SMALL LETTER EPSILON WITH TONOS, U+03B3 GREEK SMALL LETTER "
                 "GAMMA, U+03B1 GREEK SMALL LETTER ALPHA"},
        {{"pub", "--out", (folder / "\xCE\xA9").string(), csv}, "cannot be kept: U+03A9 GREEK CAPITAL LETTER OMEGA;"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args) joined += arg + " ";
        SCOPED_TRACE(joined);
        const ProgramRun run = runProgram(c.args);
        EXPECT_EQ(run.code, 2u);
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("usage:"), std::string::npos);
    }
    // Without a display the wizard is refused by name before any window is made.
    const ProgramRun headless = runProgram({"document"}, true);
    EXPECT_EQ(headless.code, 2u);
    EXPECT_NE(headless.output.find("no display to show the document wizard on"), std::string::npos)
        << headless.output;
    // The window library's X11 platform named without an X display: refused the same way, not
    // ended by the window library.
    const ProgramRun x11 = runProgram({"keyfacts"}, true, {{"QT_QPA_PLATFORM", "xcb"}});
    EXPECT_EQ(x11.code, 2u);
    EXPECT_NE(x11.output.find("no display to show the keyfacts wizard on (QT_QPA_PLATFORM is \"xcb\", but "
                              "DISPLAY is not set)"),
              std::string::npos)
        << x11.output;
}

// Its start removes what ended processes of the suite left in the temporary folder, as the
// viewer's does; ended by SIGTERM, SIGHUP or SIGINT while its wizard waits for the user, it ends
// as on Cancel and removes its own temporary folder.
TEST(ImporaHostProgram, RemovesStaleFoldersAtItsStartAndEndsOnSignalsAsOnCancel) {
    const fs::path scratch = testsupport::makeTempDir("host-run");
    const fs::path temp = scratch / "tmp";
    const fs::path user = temp / ("tessaly-" + std::to_string(::geteuid()));
    const fs::path runtime = scratch / "runtime";
    fs::create_directories(user);
    fs::create_directories(runtime);
    for (const fs::path& folder : {user, runtime})
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    // The number of a process that has ended.
    plat::proc::Process ended;
    ASSERT_EQ(plat::proc::Process::start("/bin/true", {}, ended), 0u);
    ended.wait();
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        const fs::path stale = user / ("run-" + std::to_string(ended.pid()) + "-abcdef");
        const fs::path standIn =
            temp / ("tessaly-" + std::to_string(::geteuid()) + "-run-" + std::to_string(ended.pid()) + "-ghijkl");
        for (const fs::path& folder : {stale, standIn}) {
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
            testsupport::writeFile(folder / "copy.ptx", "left by a killed process");
        }
        plat::proc::StartOptions options;
        options.environment = {{"TMPDIR", temp.string()}, {"HOME", scratch.string()}, {"XDG_RUNTIME_DIR", runtime.string()},
                               {"QT_QPA_PLATFORM", "offscreen"}};
        plat::proc::Process host;
        ASSERT_EQ(plat::proc::Process::start(IMPORA_HOST_PROGRAM, {"keyfacts"}, options, host), 0u);
        // Its start has run once the stale folders are gone; its wizard then waits.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !fs::exists(stale) && !fs::exists(standIn); }));
        ASSERT_EQ(::kill(host.pid(), signal), 0);
        EXPECT_EQ(host.wait(), 1u) << "the status of a cancelled wizard";
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(temp)) left.push_back(entry.path().string());
        EXPECT_TRUE(left.empty() || left == std::vector<std::string>{user.string()}) << left.front();
        fs::create_directories(user);
    }
}

// A display that is set but cannot be opened, or a platform the window library cannot start,
// is refused by name with status 2 before any window is made, never ended by the window library;
// so is a list that would fall back on a platform that shows nothing.
TEST(ImporaHostDisplay, ADisplayThatCannotBeOpenedIsRefusedByName) {
    // A display number no X server here listens on.
    int number = 77;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    const std::string display = ":" + std::to_string(number);
    const struct {
        std::vector<std::pair<std::string, std::string>> environment;
        std::string named;
    } cases[] = {
        {{{"DISPLAY", display}}, "(the X display " + display + " could not be opened)"},
        {{{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb;offscreen"}},
         "(the X display " + display + " could not be opened (the wizard would run unseen on \"offscreen\"))"},
        {{{"DISPLAY", display}, {"QT_QPA_PLATFORM", "bogus"}},
         "(the window system platform \"bogus\" could not be started)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const ProgramRun run = runProgram({"pub"}, true, c.environment);
        EXPECT_EQ(run.code, 2u);
        EXPECT_NE(run.output.find("impora-host: no display to show the pub wizard on " + c.named),
                  std::string::npos)
            << run.output;
    }
}

// Which environments give the wizards a display: the window library's platform, when named,
// decides; the X11 and Wayland ones need their display, the others none.
TEST(ImporaHostDisplay, APlatformThatNeedsADisplayIsRefusedWithoutOne) {
    struct Case {
        const char* platform;  // null: unset
        const char* display;
        const char* wayland;
        bool shown;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false},          {nullptr, ":15", nullptr, true},
        {nullptr, nullptr, "wayland-0", true},       {"xcb", nullptr, nullptr, false},
        {"xcb", nullptr, "wayland-0", false},        {"xcb", ":15", nullptr, true},
        {"xcb:nograb", nullptr, nullptr, false},     {"wayland", ":15", nullptr, false},
        {"wayland-egl", nullptr, "wayland-0", true}, {"wayland;xcb", ":15", nullptr, true},
        {"xcb;wayland", nullptr, nullptr, false},    {"offscreen", nullptr, nullptr, true},
        {"minimal", nullptr, nullptr, true},         {"xcb;offscreen", nullptr, nullptr, false},
        {"xcb;offscreen", ":15", nullptr, true},     {"offscreen;xcb", nullptr, nullptr, true},
    };
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
    }
    const auto put = [](const char* name, const char* value) {
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform != nullptr ? c.platform : "(unset)") +
                     " DISPLAY=" + (c.display != nullptr ? c.display : "") +
                     " WAYLAND_DISPLAY=" + (c.wayland != nullptr ? c.wayland : ""));
        put("QT_QPA_PLATFORM", c.platform);
        put("DISPLAY", c.display);
        put("WAYLAND_DISPLAY", c.wayland);
        const std::string missing = imporahost::MissingDisplay();
        EXPECT_EQ(missing.empty(), c.shown) << missing;
        if (c.platform != nullptr && !c.shown) {
            EXPECT_NE(missing.find(std::string("\"") + c.platform + "\""), std::string::npos) << missing;
        }
    }
    for (const Saved& s : saved) put(s.name, s.value ? s.value->c_str() : nullptr);
}

TEST(ImporaHostNames, TranscriptFileNamesComeFromTheTitleWithoutWhatAFolderCannotHold) {
    struct Case {
        const char* title;
        const char* fallback;
        const char* name;
    };
    const Case cases[] = {
        {"Deposition of Ana Mu\xC3\xB1oz", "x", "Deposition of Ana Mu\xC3\xB1oz.ptx"},
        {"Smith v. Jones / Vol. 2", "x", "Smith v. Jones _ Vol. 2.ptx"},
        {"..hidden", "x", "hidden.ptx"},
        {"  ", "input", "input.ptx"},
        {"a:b*c?\"d<e>f|g\\h", "x", "a_b_c__d_e_f_g_h.ptx"},
        {"", "", "transcript.ptx"},
        // A letter of more than one byte stays whole, at the end of the name too.
        {"D\xC3\xA9position de Zo\xC3\xAB", "x", "D\xC3\xA9position de Zo\xC3\xAB.ptx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imporahost::TranscriptFileName(c.title, c.fallback), c.name) << c.title;
    // A long title is cut at 250 bytes, before a letter that would cross the bound.
    const std::string a248(248, 'a');
    EXPECT_EQ(imporahost::TranscriptFileName(a248 + "\xC3\xAB", "x"), a248 + "\xC3\xAB.ptx");
    EXPECT_EQ(imporahost::TranscriptFileName(a248 + "b\xC3\xAB", "x"), a248 + "b.ptx");
}

TEST(ImporaHostDesignationFile, RowsFieldsQuotesAndHeadingsAsTheHostReadsThem) {
    const auto rows = imporahost::ReadCsvRows(
        "\xEF\xBB\xBFTranscript,Start Page,Start Line,End Page,End Line,Type,Note\r\n"
        "Mu\xC3\xB1oz,3,4,3,9,Plaintiff,\"Says \"\"no\"\", then yes\"\r\n"
        "\r\n"
        "\"Hale, R.\",12,1,13,25,Defense\n"
        "Hale,x,1,2,2,Defense");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].size(), 7u);
    SDesignationRecord record;
    EXPECT_FALSE(imporahost::ToDesignation(rows[0], record));
    ASSERT_TRUE(imporahost::ToDesignation(rows[1], record));
    // UTF-8 becomes Windows-1252, as every text inside.
    EXPECT_EQ(record.m_strTranscript, "Mu\xF1oz");
    EXPECT_EQ(record.m_nStartPage, 3);
    EXPECT_EQ(record.m_nEndLine, 9);
    ASSERT_EQ(record.m_Items.size(), 1u);
    EXPECT_EQ(record.m_Items[0].m_strName, "Plaintiff");
    EXPECT_EQ(record.m_strNote, "Says \"no\", then yes");
    ASSERT_TRUE(imporahost::ToDesignation(rows[2], record));
    EXPECT_EQ(record.m_strTranscript, "Hale, R.");
    EXPECT_EQ(record.m_nStartPage, 12);
    EXPECT_EQ(record.m_strNote, "");
    EXPECT_FALSE(imporahost::ToDesignation(rows[3], record));
    // Windows-1252 stays as it is; an open quote runs to the end.
    EXPECT_EQ(imporahost::ReadCsvRows("Mu\xF1oz,1\n\"open,2")[1], std::vector<std::string>{"open,2"});
}

// LF, CR LF and CR each end a row of a designation file.
TEST(ImporaHostDesignationFile, EveryLineEndEndsARow) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        const auto rows = imporahost::ReadCsvRows("Transcript,Start Page,Start Line,End Page,End Line" + end +
                                                  "Hale,3,4,3,9,Plaintiff" + end + end + "\"Mu\xF1oz" + end +
                                                  "R.\",12,1,13,25,Defense" + end + "Hale,20,1,20,2" + end);
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[1], (std::vector<std::string>{"Hale", "3", "4", "3", "9", "Plaintiff"}));
        EXPECT_EQ(rows[2][0], "Mu\xF1oz" + end + "R.");
        EXPECT_EQ(rows[2][4], "25");
        EXPECT_EQ(rows[3], (std::vector<std::string>{"Hale", "20", "1", "20", "2"}));
    }
}

// A file to update that is no transcript is refused with its name before the wizard opens, and
// left as it was.
TEST_F(ImporaHostTest, AFileToUpdateThatIsNoTranscriptIsRefusedByName) {
    const fs::path ptx = dir / "old.ptx";
    testsupport::writeFile(ptx, "not a transcript");
    UserAtScreen user;
    EXPECT_EQ(run({"pub", "--update", ptx.string(), "--out", dir.string()}), imporahost::kExitBadArguments);
    EXPECT_NE(err.str().find(ptx.string()), std::string::npos) << err.str();
    EXPECT_TRUE(user.captions.empty());
    EXPECT_EQ(testsupport::readFile(ptx), "not a transcript");
}

// The road of a person importing a plain-text deposition: impora-host runs the bundle viewer's
// wizard on it, the user goes through the pages with Next and closes the summary; the
// transcript is written to the output folder under its title and reads back page by page and
// line by line as the source.
TEST_F(ImporaHostTest, APlainTextDepositionGoesThroughPubToASavedTranscriptEqualToTheSource) {
    importtest::TextTranscriptLayout layout;
    layout.pages = 3;
    layout.header = "        UNITED STATES DISTRICT COURT";
    layout.text = depositionLine;
    const fs::path source = dir / "Deposition of Ana Mu\xC3\xB1oz.txt";
    importtest::WriteTextTranscript(source, layout);
    const std::string sourceBytes = testsupport::readFile(source);
    const fs::path outDir = testsupport::makeTempDir("out");

    UserAtScreen user;
    TranscriptWalk walk;
    // Enter on the summary closes the wizard; it does not start again.
    walk.enterCloses = true;
    user.onWizard = std::ref(walk);
    EXPECT_EQ(run({"pub", source.string(), "--out", outDir.string()}), imporahost::kExitDone) << err.str();
    EXPECT_TRUE(walk.stuck.empty()) << "stuck on " << walk.stuck;
    EXPECT_TRUE(walk.endedByEnter);
    // The bundle viewer's wizard tells about the unsigned transcript; nothing else interrupted.
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front();
    ASSERT_EQ(walk.summary.size(), 1u);
    EXPECT_EQ(walk.summary[0], (std::vector<std::string>{"Deposition of Ana Mu\xC3\xB1oz", "1", "3", "25"}));

    const auto printed = printedLines(out.str(), "transcript");
    ASSERT_EQ(printed.size(), 1u) << out.str();
    const fs::path saved = outDir / "Deposition of Ana Mu\xC3\xB1oz.ptx";
    EXPECT_EQ(printed[0], (std::vector<std::string>{"transcript", "Deposition of Ana Mu\xC3\xB1oz.txt",
                                                    "Deposition of Ana Mu\xC3\xB1oz", saved.string(), "1",
                                                    "3", "25", "imported"}));
    const std::vector<SourcePage> expected = readSource(source);
    ASSERT_EQ(expected.size(), 3u);
    const std::vector<SourcePage> read = readTranscript(saved);
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t p = 0; p < expected.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_EQ(read[p].number, expected[p].number);
        ASSERT_EQ(read[p].lines.size(), expected[p].lines.size());
        for (std::size_t l = 0; l < expected[p].lines.size(); ++l) {
            EXPECT_EQ(read[p].lines[l].number, expected[p].lines[l].number);
            EXPECT_EQ(read[p].lines[l].text, expected[p].lines[l].text);
        }
    }
    // The input is left as it was, and a second import of the same deposition writes nothing
    // over the first: the host reports it as already there and the wizard says so.
    EXPECT_EQ(testsupport::readFile(source), sourceBytes);
    const std::string first = testsupport::readFile(saved);
    user.boxes.clear();
    user.boxCaptions.clear();
    user.captions.clear();
    // After the refusal "<< Again" offers the deposition again, and the user imports it under
    // another title.
    const fs::path renamed = outDir / "Ana Mu\xC3\xB1oz, second day.ptx";
    TranscriptWalk again;
    bool titleChanged = false;
    user.onWizard = [&](ui::Dialog& wizard) {
        walk = TranscriptWalk{};
        walk.enterCloses = false;
        for (int steps = 0; steps < 20 && wizard.control(kCancel).text() != "Close"; ++steps)
            if (!press(wizard, kNext) && !press(wizard, kFinish)) break;
        ASSERT_EQ(wizard.control(kCancel).text(), "Close");
        ASSERT_TRUE(press(wizard, kNext)) << "Again";
        for (int steps = 0; steps < 20 && wizard.control(kCancel).text() != "Close"; ++steps) {
            auto* sheet = dynamic_cast<ui::PropertySheet*>(&wizard);
            ui::Control title = sheet != nullptr ? sheet->activePage()->control(1001) : ui::Control();
            if (title.isValid() && title.isVisible() && !titleChanged) {
                title.setText(plat::fs::fromHost("Ana Mu\xC3\xB1oz, second day"));
                titleChanged = true;
            }
            if (!press(wizard, kNext) && !press(wizard, kFinish)) break;
        }
        again.summary = summaryRows();
        press(wizard, kCancel);
    };
    EXPECT_EQ(run({"pub", source.string(), "--out", outDir.string()}), imporahost::kExitNotAll);
    EXPECT_TRUE(titleChanged);
    EXPECT_EQ(readTranscript(renamed).size(), 3u);
    ASSERT_EQ(again.summary.size(), 1u);
    EXPECT_EQ(testsupport::readFile(saved), first);
    // The refusal names the transcript that is there, under the wizard's title.
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_EQ(user.boxes[0], "The file " + plat::fs::fromHost(saved.string()) +
                                 " already exists in the case and cannot be imported again.");
    ASSERT_FALSE(user.captions.empty());
    EXPECT_EQ(user.boxCaptions[0], user.captions[0]);
    EXPECT_EQ(user.boxCaptions[0], "Transcript Import Wizard");
    EXPECT_NE(out.str().find("already exists: " + saved.string()), std::string::npos) << out.str();
    const auto records = printedLines(out.str(), "transcript");
    ASSERT_EQ(records.size(), 2u) << out.str();
    EXPECT_EQ(records[1][3], renamed.string());
    EXPECT_EQ(records[1][7], "imported");
    EXPECT_EQ(filesIn(outDir),
              (std::vector<std::string>{renamed.filename().string(), saved.filename().string()}));
}

// The road of a load file: impora-host runs the document wizard, the user sees the host's
// destination chosen, picks the CSV with "Load File...", goes through the delimiter and mapping
// pages and finishes; the host prints one line per document with the fields the file gave. LF
// (the usual form on Linux), CRLF and CR each end a row.
TEST_F(ImporaHostTest, ACsvLoadFileGoesThroughDocumentToItsRecords) {
    for (const char* name : {"memo.pdf", "letter.pdf"}) testsupport::writeFile(dir / name, "%PDF-1.4\n");
    // Each line end with a code page: LibreOffice and scripts on Linux write UTF-8, older
    // programs Windows-1252; the fields come out the same.
    const struct {
        std::string lineEnd;
        const char* name;
        std::string (*encode)(const std::string&);
    } files[] = {
        {"\n", "LF, UTF-8", [](const std::string& text) { return plat::text::cp1252ToUtf8(text); }},
        {"\r\n", "CRLF, Windows-1252", [](const std::string& text) { return text; }},
        {"\r", "CR, UTF-8 with its mark",
         [](const std::string& text) { return "\xEF\xBB\xBF" + plat::text::cp1252ToUtf8(text); }},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string& lineEnd = file.lineEnd;
        const fs::path csv = dir / "load.csv";
        testsupport::writeFile(
            csv, file.encode("Title,Type,Author,Date,File Path and Name" + lineEnd +
                             "\"Memo, first draft\",Memo,Ana Mu\xF1oz,03/05/2014,memo.pdf" + lineEnd +
                             "The \x93Letter\x94,Letter,R. Hale,04/01/2014,letter.pdf" + lineEnd));

        UserAtScreen user;
        std::vector<std::string> destinations;
        std::string chosen;
        user.otherDialog = [&](ui::Dialog&) {
            // The file dialog of "Load File...": the CSV is typed and opened.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* chooser = top->isVisible() ? top->findChild<QFileDialog*>() : nullptr;
                if (chooser == nullptr) continue;
                chooser->setDirectory(QString::fromStdString(dir.string()));
                if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(QStringLiteral("load.csv"));
                QMetaObject::invokeMethod(chooser, "accept");
                return -1;
            }
            return static_cast<int>(ui::IDOK);
        };
        user.onWizard = [&](ui::Dialog& wizard) {
            ui::processEvents();
            auto* sheet = dynamic_cast<ui::PropertySheet*>(&wizard);
            ASSERT_NE(sheet, nullptr);
            ui::ListControl destination(sheet->activePage()->control(4084));
            for (int i = 0; i < destination.count(); ++i) destinations.push_back(destination.itemText(i));
            if (destination.curSel() >= 0) chosen = destination.itemText(destination.curSel());
            ASSERT_TRUE(press(wizard, 4002)) << "Load File...";
            for (int step = 0; step < 5 && press(wizard, kNext); ++step) {
            }
            // On the mapping page: the first row names the fields, which maps the columns.
            EXPECT_TRUE(press(wizard, 4046)) << "First row holds field names";
            EXPECT_TRUE(press(wizard, kFinish));
        };
        EXPECT_EQ(run({"document"}), imporahost::kExitDone) << err.str() << out.str();
        EXPECT_EQ(destinations, std::vector<std::string>{"Documents"});
        EXPECT_EQ(chosen, "Documents");
        EXPECT_TRUE(user.boxes.empty()) << user.boxes.front();
        const auto documents = printedLines(out.str(), "document");
        ASSERT_EQ(documents.size(), 2u) << out.str();
        EXPECT_EQ(documents[0], (std::vector<std::string>{"document", "Memo, first draft", "Memo",
                                                          (dir / "memo.pdf").string(), "2014-03-05",
                                                          "Ana Mu\xC3\xB1oz", "", "", ""}));
        EXPECT_EQ(documents[1][1], "The \xE2\x80\x9CLetter\xE2\x80\x9D");
        EXPECT_EQ(documents[1][3], (dir / "letter.pdf").string());
        EXPECT_TRUE(printedLines(out.str(), "error").empty()) << out.str();
    }
}

// A Sanction database through the bundle viewer's wizard: the one transcript the database
// holds is the one record, under the database's name with the pages it has, and its video
// synchronisation (XML) lies beside it. The text the database was read into is no record and
// is not written.
TEST_F(ImporaHostTest, ASanctionDatabaseGivesOneRecordForItsTranscriptWithItsPages) {
    sanctiontest::SanctionContent content;
    sanctiontest::SanctionInfoRow info;
    info.firstName = "Harlan";
    info.lastName = "Vesey";
    info.startPage = 1;
    info.endPage = 3;
    info.linesPerPage = 25;
    content.info.push_back(info);
    int index = 1;
    for (int page = 1; page <= 3; ++page)
        for (int line = 1; line <= 25; ++line, ++index)
            content.lines.push_back({index, 10.0f * static_cast<float>(index), "", line == 1 ? "PG" : "LN",
                                     page, line,
                                     std::to_string(line) + "   Q. Line " + std::to_string(line) +
                                         " of page " + std::to_string(page) + "."});
    content.mpegs = {{1, "MG1", "tape1", "/media/tape1.mpg", 2000.0f, 0.0f}};
    const fs::path database = dir / "Vesey.mdb";
    std::string error;
    ASSERT_TRUE(sanctiontest::WriteSanctionDatabase(database.string(), content, error)) << error;
    EXPECT_EQ(importWithPub(database), imporahost::kExitDone) << err.str() << out.str();
    EXPECT_TRUE(walk.stuck.empty()) << "stuck on " << walk.stuck;
    for (const std::string& box : user.boxes) EXPECT_EQ(box.find("Import failed"), std::string::npos) << box;

    const fs::path saved = outDir / "Vesey, Harlan.ptx";
    const auto printed = printedLines(out.str(), "transcript");
    ASSERT_EQ(printed.size(), 1u) << out.str();
    EXPECT_EQ(printed[0], (std::vector<std::string>{"transcript", "Vesey.mdb", "Vesey, Harlan",
                                                    saved.string(), "1", "3", "25", "imported"}));
    const std::vector<SourcePage> read = readTranscript(saved);
    ASSERT_EQ(read.size(), 3u);
    ASSERT_EQ(read[1].lines.size(), 25u);
    EXPECT_NE(read[1].lines[9].text.find("Line 10 of page 2."), std::string::npos) << read[1].lines[9].text;
    // The video synchronisation is XML, named so.
    EXPECT_EQ(filesIn(outDir), (std::vector<std::string>{"Vesey, Harlan.ptx", "Vesey, Harlan.xml"}));
    EXPECT_EQ(testsupport::readFile(outDir / "Vesey, Harlan.xml").rfind("<", 0), 0u);
    // The summary names the database and tells its pages.
    ASSERT_EQ(walk.summary.size(), 1u);
    EXPECT_EQ(walk.summary[0], (std::vector<std::string>{"Vesey", "1", "3", "25"}));
}

// A Tvx package: its transcript is the one record, under the package's name; the package's
// other files (an exhibit) are no records; the summary lists what was saved.
TEST_F(ImporaHostTest, ATvxPackageGivesOneRecordForItsTranscriptAndNoneForItsMembers) {
    const std::vector<ziptest::TestZipMember> members = {
        {"transcript.xml", tvxgen::makeTvxTranscriptXml(tvxgen::makeTvxSample(2, 25, 1))},
        {"ex1.pdf", "%PDF-1.4\n"}};
    const fs::path package = dir / "Vesey.tvx";
    testsupport::writeFile(package, std::string("<Tvx><NumberOfFiles>2</NumberOfFiles></Tvx>") + '\x1A' +
                                        ziptest::MakeTestZip(members));
    EXPECT_EQ(importWithPub(package), imporahost::kExitDone) << err.str() << out.str();
    EXPECT_TRUE(walk.stuck.empty()) << "stuck on " << walk.stuck;
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front();

    const auto printed = printedLines(out.str(), "transcript");
    ASSERT_EQ(printed.size(), 1u) << out.str();
    ASSERT_EQ(printed[0].size(), 8u);
    EXPECT_EQ(printed[0][1], "Vesey.tvx");
    EXPECT_EQ(printed[0][7], "imported");
    const fs::path saved = printed[0][3];
    EXPECT_EQ(saved.parent_path(), outDir);
    const std::vector<SourcePage> read = readTranscript(saved);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(printed[0][4], std::to_string(read.front().number));
    EXPECT_EQ(printed[0][5], std::to_string(read.size()));
    // Its video synchronisation, made from the package's time stamps, is XML.
    fs::path video = saved;
    video.replace_extension(".xml");
    EXPECT_EQ(filesIn(outDir),
              (std::vector<std::string>{saved.filename().string(), video.filename().string()}));
    EXPECT_EQ(testsupport::readFile(video).rfind("<", 0), 0u);
    ASSERT_EQ(walk.summary.size(), 1u);
    EXPECT_EQ(walk.summary[0][0], "Vesey.tvx");
    EXPECT_EQ(walk.summary[0][2], printed[0][5]);
}

// A deposition given as RTF is recorded under the file the user gave, not the text it was
// converted into: by the bundle viewer's wizard and by the transcript manager's, in the record
// and in the summary; and "<< Again" after the host found it there already offers the RTF again.
TEST_F(ImporaHostTest, AnRtfDepositionIsRecordedUnderItsOwnName) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\\f0\\fs24\n";
    for (int page = 1; page <= 2; ++page) {
        for (int line = 1; line <= 25; ++line)
            rtf += (line < 10 ? " " : "") + std::to_string(line) + "   Q. Line " + std::to_string(line) +
                   " of page " + std::to_string(page) + ".\\par\n";
        rtf += "           " + std::to_string(page) + "\\par\n";
        if (page < 2) rtf += "\\page\n";
    }
    rtf += "}\n";
    const fs::path source = dir / "Mu\xC3\xB1oz deposition.rtf";
    testsupport::writeFile(source, rtf);
    EXPECT_EQ(importWithPub(source), imporahost::kExitDone) << err.str() << out.str();
    EXPECT_TRUE(walk.stuck.empty()) << "stuck on " << walk.stuck;
    const auto printed = printedLines(out.str(), "transcript");
    ASSERT_EQ(printed.size(), 1u) << out.str();
    EXPECT_EQ(printed[0][1], "Mu\xC3\xB1oz deposition.rtf");
    EXPECT_EQ(printed[0][7], "imported");
    EXPECT_EQ(printed[0][5], std::to_string(readTranscript(printed[0][3]).size()));
    const fs::path pubOut = outDir;

    // The transcript manager's wizard.
    outDir = testsupport::makeTempDir("out-scx");
    walk = TranscriptWalk{};
    user.onWizard = std::ref(walk);
    EXPECT_EQ(run({"scx", source.string(), "--out", outDir.string()}), imporahost::kExitDone)
        << err.str() << out.str();
    const auto managed = printedLines(out.str(), "transcript");
    ASSERT_EQ(managed.size(), 1u) << out.str();
    EXPECT_EQ(managed[0][1], "Mu\xC3\xB1oz deposition.rtf");
    ASSERT_EQ(walk.summary.size(), 1u);
    EXPECT_EQ(walk.summary[0][0].find(".txt"), std::string::npos) << walk.summary[0][0];
    EXPECT_EQ(walk.summary[0][0].rfind("Mu\xC3\xB1oz deposition", 0), 0u) << walk.summary[0][0];

    // Once more into the first folder: the host has it already, and Again offers the RTF.
    std::string offered;
    user.onWizard = [&](ui::Dialog& wizard) {
        for (int steps = 0; steps < 20 && wizard.control(kCancel).text() != "Close"; ++steps)
            if (!press(wizard, kNext) && !press(wizard, kFinish)) break;
        ASSERT_EQ(wizard.control(kCancel).text(), "Close");
        ASSERT_TRUE(press(wizard, kNext)) << "Again";
        if (auto* sheet = dynamic_cast<ui::PropertySheet*>(&wizard))
            offered = sheet->activePage()->control(1000).text();
        press(wizard, kCancel);
    };
    EXPECT_EQ(run({"pub", source.string(), "--out", pubOut.string()}), imporahost::kExitNotAll);
    EXPECT_EQ(offered, plat::fs::fromHost(source.string()));
}

// A word-processor file LibreOffice fails to convert (the stand-in first on PATH) is refused as a
// failed conversion with LibreOffice's last words, which reach the host's log with all it printed.
TEST_F(ImporaHostTest, AFailedConversionSaysWhyAndIsLogged) {
    const fs::path office = testsupport::makeTempDir("office");
    testsupport::writeFile(office / "soffice", "#!/bin/sh\necho 'Error: source file could not be loaded'\nexit 81\n");
    fs::permissions(office / "soffice", fs::perms::owner_all);
    const fs::path document = dir / "Doe-A25.docx";
    testsupport::writeFile(document, "{\\rtf1 Doe\\par}");
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (office.string() + ":" + path).c_str(), 1);
    CVXLogger::Reset();
    EXPECT_EQ(importWithPub(document), imporahost::kExitNotAll);
    CVXLogger::Reset();
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_FALSE(user.boxes.empty());
    const std::string why =
        "The conversion of Doe-A25.docx failed. LibreOffice said: Error: source file could not be loaded";
    EXPECT_EQ(user.boxes[0], why);
    const std::string logged = testsupport::readFile(
        fs::path(plat::sys::knownFolder(plat::sys::KnownFolder::Documents)) / "Folvia" / "Log" / "impora-host.log");
    EXPECT_NE(logged.find("Input refused: " + why), std::string::npos) << logged;
    EXPECT_NE(logged.find("LibreOffice: Error: source file could not be loaded"), std::string::npos) << logged;
}

// Whether the first page's file field is in view: the wizard is on its first page.
bool onFirstPage() {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* found : top->findChildren<QLineEdit*>(QStringLiteral("id1000")))
            if (found->isVisible()) return true;
    return false;
}

// A bundle package given on the command line that fails its check is refused naming the file
// the user chose (not the working copy), in a box captioned with the wizard's title, and in the
// log; the page then lets the user choose another file: the field takes the package back,
// enabled, with the keys on it, and another file typed there goes on.
TEST_F(ImporaHostTest, ARefusedPackageIsNamedAndAnotherFileCanBeChosen) {
    const fs::path package = dir / "Broken.ptz";
    testsupport::writeFile(package, std::string("PK\x03\x04", 4) + "not a package at all");
    const fs::path text = dir / "Hearing.txt";
    importtest::WriteTextTranscript(text, importtest::TextTranscriptLayout{});
    outDir = testsupport::makeTempDir("out");
    bool fieldEnabled = false;
    bool keysOnField = false;
    std::string fieldText;
    bool leftFirstPage = false;
    user.onWizard = [&](ui::Dialog& wizard) {
        press(wizard, kNext);
        QLineEdit* field = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* found : top->findChildren<QLineEdit*>(QStringLiteral("id1000")))
                if (found->isVisible()) field = found;
        if (field == nullptr) {
            ADD_FAILURE() << "no file field";
        } else {
            fieldEnabled = field->isEnabled();
            keysOnField = field->hasFocus() || QApplication::focusWidget() == field;
            fieldText = field->text().toStdString();
            field->setText(QString::fromStdString(text.string()));
            press(wizard, kNext);
            leftFirstPage = !onFirstPage();
        }
        press(wizard, kCancel);
    };
    CVXLogger::Reset();
    run({"pub", package.string(), "--out", outDir.string()});
    CVXLogger::Reset();
    ASSERT_FALSE(user.boxes.empty());
    EXPECT_NE(user.boxes[0].find(package.string()), std::string::npos) << user.boxes[0];
    ASSERT_FALSE(user.captions.empty());
    EXPECT_EQ(user.boxCaptions[0], user.captions[0]);
    EXPECT_TRUE(fieldEnabled);
    EXPECT_TRUE(keysOnField);
    EXPECT_EQ(fieldText, package.string());
    // The text was taken: the wizard left its first page.
    EXPECT_TRUE(leftFirstPage);
    EXPECT_EQ(user.boxes.size(), 1u) << user.boxes.back();
    EXPECT_TRUE(filesIn(outDir).empty());
    const fs::path log = fs::path(plat::sys::knownFolder(plat::sys::KnownFolder::Documents)) / "Folvia" /
                         "Log" / "impora-host.log";
    EXPECT_NE(testsupport::readFile(log).find("Input refused: " + user.boxes[0]), std::string::npos)
        << testsupport::readFile(log);
}

// A text of more pages than a transcript holds is refused on the first page, at the first Next,
// before its layout is analysed (the page that analyses it never comes): pages ended by form
// feeds, or opened by "Page N" headings without form feeds, behind the UTF-8 mark too, and set at
// the right, where each heading past page 999 stands a column further left. A text of as many
// pages as a transcript holds goes on to its analysis.
TEST_F(ImporaHostTest, ATextOfTooManyPagesIsRefusedBeforeItsLayoutIsAnalysed) {
    const auto formFeeds = [](int count) {
        std::string pages;
        for (int page = 0; page < count; ++page) pages += " 1  Q.  Yes.\r\n\f";
        return pages;
    };
    const auto headings = [](int count) {
        std::string pages;
        for (int page = 1; page <= count; ++page)
            pages += "        Page " + std::to_string(page) + "\n\nQ.  Yes.\n";
        return pages;
    };
    // Pages of two lines under a heading that ends at column 72.
    const auto rightHeadings = [](int count) {
        std::string pages;
        for (int page = 1; page <= count; ++page) {
            const std::string heading = "Page " + std::to_string(page);
            pages += std::string(72 - heading.size(), ' ') + heading + "\n\nQ.  Yes?\nA.  No.\n";
        }
        return pages;
    };
    const struct {
        const char* name;
        std::string text;
        bool refused;
    } cases[] = {
        {"65,536 pages ended by form feeds", formFeeds(65536), true},
        {"65,536 pages opened by headings", headings(65536), true},
        {"65,536 pages opened by headings behind the UTF-8 mark", "\xEF\xBB\xBF" + headings(65536), true},
        {"100,000 pages of two lines opened by headings at the right", rightHeadings(100000), true},
        {"65,535 pages ended by form feeds", formFeeds(65535), false},
        {"65,535 pages opened by headings", headings(65535), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path text = dir / "Endless.txt";
        testsupport::writeFile(text, c.text);
        bool firstPageAfter = false;
        user.boxes.clear();
        user.onWizard = [&](ui::Dialog& wizard) {
            press(wizard, kNext);
            firstPageAfter = onFirstPage();
            press(wizard, kCancel);
        };
        outDir = testsupport::makeTempDir("out");
        run({"pub", text.string(), "--out", outDir.string()});
        EXPECT_EQ(firstPageAfter, c.refused);
        if (!c.refused) {
            EXPECT_TRUE(user.boxes.empty()) << user.boxes.front();
            continue;
        }
        EXPECT_EQ(user.boxes, std::vector<std::string>{
                                  "The file Endless.txt cannot be imported: it has more than 65535 pages, "
                                  "more than a transcript can hold."});
    }
}

// Whether a control of this id is in view: its page is the one shown.
bool controlShown(int id) {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* found : top->findChildren<QWidget*>(QStringLiteral("id%1").arg(id)))
            if (found->isVisible()) return true;
    return false;
}

// SIGTERM or SIGINT while "Importing Transcript" reads the text (here as the reader asks about a
// short page) stops the reading as its Cancel does: the wizard keeps Import Details with nothing
// read, the program leaves, and its temporary folder goes with it. Each run is a process of its
// own: a signal ends every window loop of the process it reaches.
TEST_F(ImporaHostTest, ASignalDuringTheImportStopsItAsCancelDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The temporary folder the program runs with, named to the process that runs it.
    if (std::getenv("IMPORAHOST_SIGNALLED_TMPDIR") == nullptr)
        ::setenv("IMPORAHOST_SIGNALLED_TMPDIR", testsupport::makeTempDir("signalled").c_str(), 1);
    const fs::path temp = std::getenv("IMPORAHOST_SIGNALLED_TMPDIR");
    const fs::path text = hearingWithAShortPage();
    constexpr int kLinesPerPage = 1115;  // Import Details' own control
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                ::setenv("TMPDIR", temp.c_str(), 1);
                bool asked = false;
                bool stayed = false;
                // The signal comes once, with the reader's first question: a second would end
                // the process outright, as it should.
                user.otherDialog = [&](ui::Dialog& dialog) {
                    if (!asked && dialog.text() == "Transcript Import Query") {
                        asked = true;
                        ::raise(signal);
                    }
                    return ui::IDOK;
                };
                user.onWizard = [&](ui::Dialog& wizard) {
                    press(wizard, kNext);
                    const bool onDetails = controlShown(kLinesPerPage);
                    press(wizard, kNext);
                    stayed = onDetails && controlShown(kLinesPerPage);
                    press(wizard, kCancel);
                };
                outDir = testsupport::makeTempDir("out");
                run({"pub", text.string(), "--out", outDir.string()});
                std::cerr << "asked " << asked << ", stayed on Import Details " << stayed << std::endl;
                std::error_code ignored;
                fs::remove_all(testsupport::testRoot(), ignored);
                std::exit(asked && stayed ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(temp))
            left.push_back(entry.path().string());
        EXPECT_TRUE(left.empty() || (left.size() == 1 && fs::is_empty(left.front()))) << left.front();
    }
    ::unsetenv("IMPORAHOST_SIGNALLED_TMPDIR");
}

// While "Importing Transcript" reads the text, the wizard under it is disabled, but its window's
// close still reaches it: closing the wizard stops the reading as the progress dialog's Cancel
// does, and the user stays on Import Details with nothing read. Keys meant for it (Esc, Enter,
// F2 View ASCII) do nothing, as a disabled window hears none, and the reading goes on to the
// next page. None ends or moves the wizard under the page that is reading. Each comes as the
// reader asks about a short page and reaches the wizard at the reader's next progress step.
TEST_F(ImporaHostTest, TheWizardsCancelAndKeysDuringTheReadingActOnTheReadingOnly) {
    const fs::path text = hearingWithAShortPage();
    constexpr int kLinesPerPage = 1115;  // Import Details' own control
    const struct {
        const char* name;
        std::function<QEvent*()> make;
        bool stops;
    } cases[] = {
        {"Esc", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); }, false},
        {"closing the window", [] { return new QCloseEvent; }, true},
        {"Enter", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier); }, false},
        {"F2", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        bool onDetails = false;
        bool stayed = false;
        bool endedUnderIt = false;
        user.boxes.clear();
        user.otherDialog = [&](ui::Dialog& dialog) {
            if (!asked && dialog.text() == "Transcript Import Query") {
                asked = true;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->isVisible() && top->windowTitle() == QStringLiteral("Transcript Import Wizard"))
                        QCoreApplication::postEvent(top, c.make());
            }
            return ui::IDOK;
        };
        user.onWizard = [&](ui::Dialog& wizard) {
            press(wizard, kNext);
            onDetails = controlShown(kLinesPerPage);
            press(wizard, kNext);
            endedUnderIt = wizard.isEnded();
            stayed = controlShown(kLinesPerPage);
            press(wizard, kCancel);
        };
        outDir = testsupport::makeTempDir("out");
        run({"pub", text.string(), "--out", outDir.string()});
        ASSERT_TRUE(asked);
        EXPECT_TRUE(onDetails);
        EXPECT_FALSE(endedUnderIt);
        EXPECT_EQ(stayed, c.stops);
        EXPECT_TRUE(user.boxes.empty()) << user.boxes.front();
        EXPECT_TRUE(filesIn(outDir).empty());
    }
}

// After a failed import on Import Details, Enter presses Back, not the Next that would start
// the import again; back on the first page Enter is Next's again.
TEST_F(ImporaHostTest, AfterARefusedImportEnterGoesBack) {
    const fs::path text = dir / "Hearing.txt";
    importtest::WriteTextTranscript(text, importtest::TextTranscriptLayout{});
    int defaultAfterRefusal = 0;
    bool backOnFirstPage = false;
    int defaultOnFirstPage = 0;
    bool stayed = false;
    user.onWizard = [&](ui::Dialog& wizard) {
        press(wizard, kNext);
        if (onFirstPage()) {
            ADD_FAILURE() << "the first page refused the text";
            press(wizard, kCancel);
            return;
        }
        // The text goes away before its import (a share dropped): the read fails.
        fs::remove(text);
        press(wizard, kNext);
        stayed = !onFirstPage() && wizard.control(kCancel).text() != "Close";
        defaultAfterRefusal = wizard.defaultButton();
        pressEnter(wizard);
        ui::processEvents();
        backOnFirstPage = onFirstPage();
        defaultOnFirstPage = wizard.defaultButton();
        press(wizard, kCancel);
    };
    outDir = testsupport::makeTempDir("out");
    run({"pub", text.string(), "--out", outDir.string()});
    EXPECT_TRUE(stayed);
    EXPECT_EQ(defaultAfterRefusal, ui::kIdWizBack);
    EXPECT_TRUE(backOnFirstPage);
    EXPECT_EQ(defaultOnFirstPage, kNext);
}

// A portable transcript with its binary video synchronisation file beside it: the copy in the
// output folder keeps the format's extension.
TEST_F(ImporaHostTest, ABinaryVideoSynchronisationIsWrittenAsVid) {
    ptftest::PtfDocument document;
    document.title = "Hearing of Dale";
    document.text = ptftest::NumberedLines(50, 25);
    ptftest::WritePtf(dir / "Hearing.ptf", document);
    const std::string vid = std::string("VIDEONOTE1\0\x01\0\0\0", 15) + std::string(16, '\0');
    testsupport::writeFile(dir / "hearing.VID", vid);
    EXPECT_EQ(importWithPub(dir / "Hearing.ptf"), imporahost::kExitDone) << err.str() << out.str();
    EXPECT_TRUE(walk.stuck.empty()) << "stuck on " << walk.stuck;
    EXPECT_EQ(filesIn(outDir), (std::vector<std::string>{"Hearing of Dale.ptx", "Hearing of Dale.vid"}));
    EXPECT_EQ(testsupport::readFile(outDir / "Hearing of Dale.vid"), vid);
}

// Key facts: a path typed into "File" lets the user go on, as one chosen with Browse does.
TEST_F(ImporaHostTest, AKeyFactsFileTypedIntoTheEditEnablesNext) {
    const fs::path csv = dir / "Fa\xC3\xA7ts.csv";
    testsupport::writeFile(csv, "Title,Start Date\nMeeting,03/05/2014\n");
    UserAtScreen user;
    bool disabledFirst = false;
    bool wentOn = false;
    user.onWizard = [&](ui::Dialog& wizard) {
        disabledFirst = !press(wizard, kNext);
        auto* sheet = dynamic_cast<ui::PropertySheet*>(&wizard);
        ASSERT_NE(sheet, nullptr);
        ui::Control edit = sheet->activePage()->control(4072);
        ASSERT_TRUE(edit.isValid());
        edit.setText("");
        edit.typeText(plat::fs::fromHost(csv.string()));
        const ui::PropertyPage* first = sheet->activePage();
        wentOn = press(wizard, kNext) && sheet->activePage() != first;
        press(wizard, kCancel);
    };
    run({"keyfacts"});
    EXPECT_TRUE(disabledFirst);
    EXPECT_TRUE(wentOn);
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front();
}

// A Tvx package whose transcript no reader can read is refused with its name: the user is not
// left on the first page without a word, and nothing is recorded as imported.
TEST_F(ImporaHostTest, ATvxPackageWithoutAReadableTranscriptIsRefusedWithItsName) {
    const fs::path package = dir / "Vesey.tvx";
    testsupport::writeFile(package, std::string("<Tvx><NumberOfFiles>1</NumberOfFiles></Tvx>") + '\x1A' +
                                        ziptest::MakeTestZip({{"transcript.xml", "this is no XML"}}));
    EXPECT_EQ(importWithPub(package), imporahost::kExitNotAll);
    // Each Next on the first page is refused so.
    ASSERT_FALSE(user.boxes.empty());
    for (const std::string& box : user.boxes)
        EXPECT_EQ(box, "The file Vesey.tvx cannot be imported: no transcript could be read from it.");
    EXPECT_FALSE(walk.stuck.empty());
    EXPECT_TRUE(printedLines(out.str(), "transcript").empty()) << out.str();
    EXPECT_TRUE(filesIn(outDir).empty());
}

// A refused input says why on screen and in the host's log, the file --help names, beside the
// viewer's log in the user's Documents folder.
TEST_F(ImporaHostTest, ARefusalIsLoggedWithItsReasonInTheLogTheHelpNames) {
    const std::string help = runProgram({"--help"}).output;
    EXPECT_NE(help.find("impora-host.log in the folder\nFolvia/Log of the user's Documents folder"),
              std::string::npos)
        << help;
    // Earlier tests of this process may have started the logger on its default file.
    CVXLogger::Reset();
    const fs::path input = dir / "binary.dat";
    testsupport::writeFile(input, std::string("ab\0cd", 5));
    EXPECT_EQ(importWithPub(input), imporahost::kExitNotAll);
    CVXLogger::Reset();
    ASSERT_FALSE(user.boxes.empty());
    const std::string refusal = "The file binary.dat is not a valid transcript file.";
    const std::string reason = "Its extension is none the import reads";
    EXPECT_NE(user.boxes[0].find(reason), std::string::npos) << user.boxes[0];
    const fs::path log = fs::path(plat::sys::knownFolder(plat::sys::KnownFolder::Documents)) / "Folvia" /
                         "Log" / "impora-host.log";
    ASSERT_TRUE(fs::is_regular_file(log)) << log;
    const std::string logged = testsupport::readFile(log);
    const std::size_t at = logged.find("Input refused: " + refusal);
    ASSERT_NE(at, std::string::npos) << logged;
    EXPECT_NE(logged.find(reason, at), std::string::npos) << logged;
}

// A transcript text in UTF-8 holding Greek letters is refused naming the letters and the line
// where the first stands, on screen and in the host's log.
TEST_F(ImporaHostTest, AGreekTextIsRefusedNamingItsLettersAndLineOnScreenAndInTheLog) {
    CVXLogger::Reset();
    const fs::path input = dir / "Greek.txt";
    testsupport::writeFile(input, " 1  Q.  Caf\xC3\xA9?\r\n 2  A.  \xCE\xA9 \xCE\xBC.\r\n");
    EXPECT_EQ(importWithPub(input), imporahost::kExitNotAll);
    CVXLogger::Reset();
    const std::string named =
        "cannot be kept: U+03A9 GREEK CAPITAL LETTER OMEGA, U+03BC GREEK SMALL LETTER MU (the first on line "
        "2)";
    ASSERT_FALSE(user.boxes.empty());
    EXPECT_NE(user.boxes[0].find(named), std::string::npos) << user.boxes[0];
    const std::string logged =
        testsupport::readFile(fs::path(plat::sys::knownFolder(plat::sys::KnownFolder::Documents)) / "Folvia" /
                              "Log" / "impora-host.log");
    const std::size_t at = logged.find("Input refused: Greek.txt");
    ASSERT_NE(at, std::string::npos) << logged;
    EXPECT_NE(logged.find(named, at), std::string::npos) << logged;
}

namespace {

// The host's log, beside the viewer's in the user's Documents folder.
fs::path hostLog() {
    return fs::path(plat::sys::knownFolder(plat::sys::KnownFolder::Documents)) / "Folvia" / "Log" /
           "impora-host.log";
}

// The file dialog of a wizard's Browse or Load File, answered with the file typed into it.
std::function<int(ui::Dialog&)> chooseInFileDialog(const fs::path& file) {
    return [file](ui::Dialog&) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* chooser = top->isVisible() ? top->findChild<QFileDialog*>() : nullptr;
            if (chooser == nullptr) continue;
            chooser->setDirectory(QString::fromStdString(file.parent_path().string()));
            if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QString::fromStdString(file.filename().string()));
            QMetaObject::invokeMethod(chooser, "accept");
            return -1;
        }
        return static_cast<int>(ui::IDOK);
    };
}

}  // namespace

// A file the key-facts wizard, the document wizard's load file or the designations wizard
// refuses reaches the host's log with the reason the user read, as a refused transcript does:
// texts whose Greek letters the system cannot keep, and a designation file gone before Next.
TEST_F(ImporaHostTest, RefusalsOfKeyFactsLoadFilesAndDesignationsReachTheLog) {
    const std::string greek = "Title,Start Date\r\n\xCE\xA9 meeting,03/05/2014\r\n";
    const fs::path facts = dir / "facts.csv";
    const fs::path load = dir / "load.csv";
    const fs::path designations = dir / "designations.csv";
    const fs::path gone = dir / "gone.csv";
    for (const fs::path& file : {facts, load, designations, gone}) testsupport::writeFile(file, greek);
    const auto typeIntoFileField = [](const fs::path& file) {
        return [file](ui::Dialog& wizard) {
            auto* sheet = dynamic_cast<ui::PropertySheet*>(&wizard);
            ASSERT_NE(sheet, nullptr);
            ui::Control edit = sheet->activePage()->control(4072);
            ASSERT_TRUE(edit.isValid());
            edit.setText("");
            edit.typeText(plat::fs::fromHost(file.string()));
            press(wizard, kNext);
            press(wizard, kCancel);
        };
    };
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::function<void(ui::Dialog&)> onWizard;
        std::function<int(ui::Dialog&)> otherDialog;
        std::string logged;  // the log's line, after "Input refused: "
    } cases[] = {
        {"key facts", {"keyfacts"}, typeIntoFileField(facts), nullptr, ""},
        {"load file",
         {"document"},
         [](ui::Dialog& wizard) {
             ASSERT_TRUE(press(wizard, 4002)) << "Load File...";
             press(wizard, kNext);
             press(wizard, kCancel);
         },
         chooseInFileDialog(load),
         ""},
        {"designations",
         {"designations", designations.string()},
         [](ui::Dialog& wizard) {
             press(wizard, kNext);
             press(wizard, kCancel);
         },
         nullptr,
         ""},
        {"designations, the file gone",
         {"designations", gone.string()},
         [gone](ui::Dialog& wizard) {
             fs::remove(gone);
             press(wizard, kNext);
             press(wizard, kCancel);
         },
         nullptr,
         "The file does not exist: " + gone.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user.boxes.clear();
        user.onWizard = c.onWizard;
        user.otherDialog = c.otherDialog;
        CVXLogger::Reset();
        run(c.args);
        CVXLogger::Reset();
        ASSERT_FALSE(user.boxes.empty());
        const std::string& box = user.boxes.front();
        if (c.logged.empty()) {
            EXPECT_NE(box.find("cannot be kept: U+03A9 GREEK CAPITAL LETTER OMEGA (the first on line 2)"),
                      std::string::npos)
                << box;
        }
        const std::string logged = testsupport::readFile(hostLog());
        EXPECT_NE(logged.find("Input refused: " + (c.logged.empty() ? box : c.logged)), std::string::npos)
            << logged;
    }
}

// After the designations' host refuses a file whose text cannot be kept, the user reads why in
// one box, with OK alone: no second box blames another program with Retry as its default, so
// Enter does not bring the refusal back. The wizard stays on its file page.
TEST_F(ImporaHostTest, ARefusedDesignationFileIsToldOnceWithoutRetry) {
    const fs::path greek = dir / "designations.csv";
    testsupport::writeFile(greek,
                           "Transcript,Start Page,Start Line,End Page,End Line\r\n\xCE\xA9,3,4,3,9\r\n");
    // Enter answers every box; a box that came back more than twice is cancelled, to end a loop.
    user.boxesBeforeCancel = 3;
    bool stayed = false;
    user.onWizard = [&](ui::Dialog& wizard) {
        press(wizard, kNext);
        stayed = controlShown(6914);  // the file page's Browse
        press(wizard, kCancel);
    };
    EXPECT_EQ(run({"designations", greek.string()}), imporahost::kExitNotAll);
    ASSERT_EQ(user.boxes.size(), 1u) << user.boxes.back();
    EXPECT_NE(user.boxes[0].find("cannot be kept: U+03A9 GREEK CAPITAL LETTER OMEGA"), std::string::npos)
        << user.boxes[0];
    EXPECT_EQ(ui::buttonAnswers(user.boxFlags[0]), std::vector<int>{ui::IDOK});
    EXPECT_TRUE(stayed);
}

// SIGTERM or SIGINT while LibreOffice converts a word-processor file stops the conversion as
// Cancel does: the converter (a stand-in that would run for ten minutes) is ended at once,
// nothing is said, and the wizard keeps its first page until the program leaves. Each run is a
// process of its own: a signal ends every window loop of the process it reaches. A conversion
// the signal does not stop runs to LibreOffice's time limit, whose box fails the run.
TEST_F(ImporaHostTest, ASignalDuringAWordProcessorConversionStopsTheConverter) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                const fs::path office = testsupport::makeTempDir("office");
                const fs::path pidFile = office / "pid";
                testsupport::writeFile(office / "soffice",
                                       "#!/bin/sh\necho $$ > '" + pidFile.string() + "'\nexec sleep 600\n");
                fs::permissions(office / "soffice", fs::perms::owner_all);
                const char* path = std::getenv("PATH");
                ::setenv("PATH", (office.string() + ":" + (path != nullptr ? path : "")).c_str(), 1);
                const fs::path document = dir / "Brief.docx";
                testsupport::writeFile(document, "{\\rtf1 Brief\\par}");
                // The signal comes once the converter runs.
                int converter = 0;
                QTimer watch;
                watch.setInterval(10);
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    if (converter != 0) return;
                    std::ifstream in(pidFile);
                    if (!(in >> converter)) return;
                    ::raise(signal);
                });
                watch.start();
                // A conversion the signal did not stop ends at LibreOffice's time limit with a box
                // saying so: the run ends there, with the box.
                user.onBox = [&](const ui::MessageBoxRequest& box) {
                    std::cerr << "a box came: " << box.text << std::endl;
                    if (converter != 0) ::kill(converter, SIGKILL);
                    std::error_code ignored;
                    fs::remove_all(testsupport::testRoot(), ignored);
                    std::_Exit(1);
                };
                bool stayed = false;
                user.onWizard = [&](ui::Dialog& wizard) {
                    press(wizard, kNext);
                    stayed = onFirstPage();
                    press(wizard, kCancel);
                };
                outDir = testsupport::makeTempDir("out");
                run({"pub", document.string(), "--out", outDir.string()});
                watch.stop();
                // The stand-in is gone, or a zombie its runner has not reaped yet.
                std::string state;
                if (converter != 0) {
                    std::ifstream stat("/proc/" + std::to_string(converter) + "/stat");
                    std::string pid;
                    std::string name;
                    stat >> pid >> name >> state;
                }
                const bool stopped = converter != 0 && (state.empty() || state == "Z");
                std::cerr << "converter " << converter << " stopped " << stopped
                          << ", stayed on the first page " << stayed << std::endl;
                if (converter != 0 && !stopped) ::kill(converter, SIGKILL);
                std::error_code ignored;
                fs::remove_all(testsupport::testRoot(), ignored);
                std::exit(stopped && stayed ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
