// A transcript printed on the system-printer road: a private CUPS scheduler (its configuration,
// spool and socket in the test's own folder) with one queue whose device is a file, the print
// dialog choosing that queue, and the job's output read back with poppler.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poppler-qt6.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/ContentId.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "devkit/VXLogger.h"
#include "display/tests/TestTranscript.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/text/GuidText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/print/PrintDialog.h"
#include "platform/ui/print/PrinterRegistry.h"
#include "platform/ui/print/Printers.h"
#include "printing/PrintEngine.h"
#include "printing/PrintSetups.h"
#include "printing/controller/PrintController.h"
#include "printing/controller/tests/PdfWords.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"

extern char** environ;

namespace fs = std::filesystem;
namespace ui = plat::ui;
namespace print = plat::ui::print;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kQueue = "TranscriptQueue";
constexpr const char* kPostScriptQueue = "PostScriptQueue";
constexpr const char* kGuid = "0A1B2C3D-0000-4000-8000-0000000C0125";
const char* const kPageWords[] = {"Alpha", "Bravo", "Charlie"};

bool canConnect(const std::string& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        ::close(fd);
        return false;
    }
    socketPath.copy(address.sun_path, socketPath.size());
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The scheduler's error lines ("E ..."), for a skip that says why it did not start.
std::string errorLines(const fs::path& log) {
    std::ifstream in(log);
    std::string line, errors;
    while (std::getline(in, line))
        if (line.rfind("E ", 0) == 0) errors += line + "\n";
    return errors;
}

// A CUPS scheduler of the test's own: everything it reads and writes lies in one folder, it
// listens only on a socket there, and its two queues write each job to a file there: the default
// queue takes PDF, the other, a colour device, PostScript, as a PDF queue that makes its files
// from PostScript does (the print system converts the job to it first). As root it runs its jobs
// as "lp" (it refuses to run them as root); otherwise as the test's user.
class PrivateScheduler {
public:
    explicit PrivateScheduler(fs::path dir) : m_dir(std::move(dir)) {}
    ~PrivateScheduler() { stop(); }

    // Empty when the scheduler answers on its socket, else why it does not.
    std::string start() {
        if (::access(kCupsd, X_OK) != 0)
            return std::string(kCupsd) + " is not installed (Debian cups-daemon)";
        std::string user, groupName;
        if (::geteuid() == 0) {
            const passwd* lp = ::getpwnam("lp");
            if (!lp) return "running as root and there is no \"lp\" user for the jobs";
            user = "lp";
            const struct group* g = ::getgrgid(lp->pw_gid);
            groupName = g ? g->gr_name : "lp";
        } else {
            const passwd* self = ::getpwuid(::geteuid());
            const struct group* g = ::getgrgid(::getegid());
            if (!self || !g) return "the test's user or group has no name";
            user = self->pw_name;
            groupName = g->gr_name;
        }
        std::error_code ignored;
        for (const char* sub : {"conf", "spool/tmp", "cache", "state", "log", "out"})
            fs::create_directories(m_dir / sub, ignored);
        // The jobs' user passes through the folders to the spool and the output file.
        for (fs::path p = m_dir; p != testsupport::testRoot().parent_path() && p.has_relative_path();
             p = p.parent_path())
            ::chmod(p.c_str(), 0755);
        // Folders above the test's own (a private temporary home, as a whole-executable run
        // makes) must at least let the jobs' user pass through.
        for (fs::path p = testsupport::testRoot().parent_path(); p.has_relative_path(); p = p.parent_path()) {
            struct stat st {};
            if (::stat(p.c_str(), &st) == 0 && st.st_uid == ::geteuid() && !(st.st_mode & S_IXOTH))
                ::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH);
        }
        ::chmod((m_dir / "out").c_str(), 0777);
        m_socket = (m_dir / "cups.sock").string();
        output = m_dir / "out" / "job.out";
        postscriptOutput = m_dir / "out" / "ps.out";
        write("conf/cups-files.conf",
              "ServerRoot " + (m_dir / "conf").string() + "\nRequestRoot " + (m_dir / "spool").string() +
                  "\nTempDir " + (m_dir / "spool/tmp").string() + "\nCacheDir " + (m_dir / "cache").string() +
                  "\nStateDir " + (m_dir / "state").string() + "\nErrorLog " + log().string() +
                  "\nAccessLog " + (m_dir / "log/access_log").string() + "\nPageLog " +
                  (m_dir / "log/page_log").string() + "\nPrintcap " + (m_dir / "printcap").string() +
                  "\nFileDevice Yes\nUser " + user + "\nGroup " + groupName + "\n");
        write("conf/cupsd.conf", "Listen " + m_socket +
                                     "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                     "<Location />\nOrder allow,deny\nAllow all\n</Location>\n");
        write("conf/printers.conf",
              std::string("<DefaultPrinter ") + kQueue + ">\nInfo Transcript test queue\nDeviceURI file://" +
                  output.string() + "\nState Idle\nAccepting Yes\nShared No\n</DefaultPrinter>\n<Printer " +
                  kPostScriptQueue + ">\nInfo PostScript test queue\nDeviceURI file://" +
                  postscriptOutput.string() + "\nState Idle\nAccepting Yes\nShared No\n</Printer>\n");
        // The queue's one filter hands the job on as it is, to the device: the file. (A queue
        // without a filter writes nothing to a file device.)
        const fs::path filter = m_dir / "bin" / "passthrough";
        write("bin/passthrough", "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n");
        ::chmod((m_dir / "bin").c_str(), 0755);
        ::chmod(filter.c_str(), 0755);
        fs::create_directories(m_dir / "conf/ppd", ignored);
        const auto ppd = [&](const char* queue, const std::string& input, const std::string& colour) {
            write((std::string("conf/ppd/") + queue + ".ppd").c_str(),
                  "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                  "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"QUEUE.PPD\"\n"
                  "*Manufacturer: \"Test\"\n*Product: \"(Queue)\"\n*ModelName: \"Transcript Queue\"\n"
                  "*ShortNickName: \"Transcript Queue\"\n*NickName: \"Transcript Queue\"\n"
                  "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n" +
                      colour +
                      "*FileSystem: False\n*Throughput: \"1\"\n"
                      "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n*cupsFilter: \"" +
                      input + " 0 " + filter.string() +
                      "\"\n*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: Letter\n"
                      "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: "
                      "*PageSize\n"
                      "*DefaultImageableArea: Letter\n*ImageableArea Letter/US Letter: \"18 18 594 774\"\n"
                      "*DefaultPaperDimension: Letter\n*PaperDimension Letter/US Letter: \"612 792\"\n");
        };
        ppd(kQueue, "application/pdf", "*ColorDevice: False\n*DefaultColorSpace: Gray\n");
        ppd(kPostScriptQueue, "application/vnd.cups-postscript",
            "*ColorDevice: True\n*DefaultColorSpace: RGB\n");
        const std::string conf = (m_dir / "conf/cupsd.conf").string();
        const std::string files = (m_dir / "conf/cups-files.conf").string();
        std::vector<std::string> args = {kCupsd, "-f", "-c", conf, "-s", files};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string console = (m_dir / "log/console").string();
        posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int spawned = ::posix_spawn(&m_pid, kCupsd, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            m_pid = -1;
            return "cannot start " + std::string(kCupsd) + ": " + std::strerror(spawned);
        }
        // Until the scheduler answers on its socket, or has stopped.
        bool stopped = false;
        const bool answered = testsupport::waitUntil([&] {
            if (canConnect(m_socket)) return true;
            stopped = ::waitpid(m_pid, nullptr, WNOHANG) == m_pid;
            return stopped;
        });
        if (stopped) {
            m_pid = -1;
            return "the scheduler stopped at start: " + errorLines(log()) +
                   testsupport::readFile(m_dir / "log/console");
        }
        if (answered) return {};
        return "the scheduler does not answer on its socket after " +
               std::to_string(testsupport::kHangBound.count()) + " s: " + errorLines(log());
    }

    void stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        if (testsupport::waitUntil([&] { return ::waitpid(m_pid, nullptr, WNOHANG) == m_pid; })) {
            m_pid = -1;
            return;
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    const std::string& socket() const { return m_socket; }
    fs::path log() const { return m_dir / "log/error_log"; }
    fs::path output;
    fs::path postscriptOutput;

private:
    void write(const char* name, const std::string& text) { testsupport::writeFile(m_dir / name, text); }

    fs::path m_dir;
    std::string m_socket;
    pid_t m_pid = -1;
};

// The job's output once the queue has written all of it: a PDF of `pages` pages, or null when
// the queue wrote none within the hang bound.
std::unique_ptr<Poppler::Document> jobOutput(const fs::path& file, int pages) {
    std::unique_ptr<Poppler::Document> document;
    testsupport::waitUntil([&] {
        std::error_code error;
        if (fs::file_size(file, error) == 0 || error) return false;
        document = Poppler::Document::load(QString::fromStdString(file.string()));
        return document && document->numPages() >= pages;
    });
    if (document && document->numPages() >= pages) return document;
    return nullptr;
}

// A program run to its end with its arguments (no shell); its exit code, or -1.
int run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    std::vector<std::string> copy = command;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
    return false;
}

class CupsPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        scheduler = std::make_unique<PrivateScheduler>(testsupport::makeTempDir("cups"));
        const std::string why = scheduler->start();
        if (!why.empty()) GTEST_SKIP() << "no private CUPS scheduler: " << why;
        // The print system of this process is the private scheduler, before anything asks CUPS.
        ::setenv("CUPS_SERVER", scheduler->socket().c_str(), 1);
        ui::ensureApplication();
        print::registry() = print::PrinterRegistry{};  // the machine's print system, asked afresh
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        CPrintEngine::RecordPdfPrinterName();
        CTXAuxData aux;
        aux.m_strTxTitle = "Queue deposition";
        ASSERT_TRUE(GuidFromString(kGuid, aux.m_guidTx));
        std::vector<TestPage> pages = TestPages(3, 25);
        for (std::size_t p = 0; p < pages.size(); ++p)
            for (TestLine& line : pages[p].lines)
                line.text = std::string(kPageWords[p]) + " said L" + std::to_string(line.number);
        const std::string path = WriteTestTranscriptPages("queue.ptx", pages, aux, 1);
        ASSERT_FALSE(path.empty());
        CPubBundleTranscript record;
        record.m_strGUID = kGuid;
        record.m_strTitle = "Queue deposition";
        record.m_strLocatorPath = path;
        record.m_strLocatorType = "ABSOLUTE";
        std::string folder;
        ASSERT_TRUE(CBundleManager::GetInstance()->NewBundle(folder));
        ASSERT_TRUE(CBundleManager::GetInstance()->GetCurrentBundle()->AddTranscript(record));
        ASSERT_TRUE(controller.Initialize());
        initialized = true;
    }
    void TearDown() override {
        if (initialized) {
            controller.DeInitialize();
            CBundleManager::DestroyInstance();
            SetPrintTheme(nullptr);
            CThemeManager::DestroyThemeMgr(false);
            SetKvoSettingsKey("");
        }
        print::registry() = print::PrinterRegistry{};
        ::unsetenv("CUPS_SERVER");
        scheduler.reset();
    }

    std::unique_ptr<PrivateScheduler> scheduler;
    ui::TestDriver driver;
    cui::CPrintController controller;
    bool initialized = false;
};

// A three-page transcript printed to a PDF queue and to a PostScript queue reaches each device
// with its pages and its text; a job whose PostScript cannot be made reaches it as PDF, logged.
TEST_F(CupsPrintTest, AThreePageTranscriptPrintedToAQueueReachesItsDevice) {
    const auto queue = print::findPrinter(kQueue);
    ASSERT_TRUE(queue) << "the scheduler's queue is listed";
    EXPECT_EQ(queue->kind, print::PrinterKind::System);
    EXPECT_EQ(print::defaultPrinter(), kQueue) << "the scheduler's default is the process's";

    std::string chosen;
    driver.onNextDialog([&chosen](ui::Dialog& d) {
        if (auto* dialog = dynamic_cast<print::PrintDialog*>(&d)) chosen = dialog->selectedPrinter();
        d.control(ui::IDOK).click();
        return -1;
    });
    ASSERT_TRUE(controller.Print(CContentId{CContentId::kindTranscript, kGuid}, 0, false, false, nullptr));
    EXPECT_EQ(chosen, kQueue) << "the print dialog offered the queue";
    for (const auto& box : driver.messageBoxes()) ADD_FAILURE() << "message box: " << box.text;

    auto output = jobOutput(scheduler->output, 3);
    ASSERT_NE(output, nullptr) << "no job output at " << scheduler->output << "\n"
                               << errorLines(scheduler->log());
    ASSERT_EQ(output->numPages(), 3);
    // The paper the pages were laid out on: the queue's Letter, whatever the locale's default.
    const QSizeF paper = output->page(0)->pageSizeF();
    EXPECT_NEAR(paper.width(), 612, 1);
    EXPECT_NEAR(paper.height(), 792, 1);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(kPageWords[p]);
        const std::string text = output->page(p)->text(QRectF()).toStdString();
        for (const std::string& line :
             {std::string(kPageWords[p]) + " said L1", std::string(kPageWords[p]) + " said L25"})
            EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
        // Every word inside the frame, the page number too.
        std::unique_ptr<Poppler::Page> page = output->page(p);
        const std::vector<int> frame = pdfwords::verticalLines(*page);
        ASSERT_EQ(frame.size(), 2u) << "the frame's sides";
        for (const pdfwords::Word& w : pdfwords::wordsOf(*page)) {
            EXPECT_GT(w.box.left(), frame.front()) << w.text;
            EXPECT_LT(w.box.right(), frame.back()) << w.text;
        }
        for (int other = 0; other < 3; ++other)
            if (other != p) {
                EXPECT_EQ(text.find(kPageWords[other]), std::string::npos) << "one page a sheet";
            }
    }

    // When the job's PostScript cannot be made, the queue still gets the job (as PDF) and the
    // program's log says why its text may print as shapes, in the converter's own words. (The
    // print system of the process is this scheduler: a second one in the same process is not
    // seen, so this runs here.)
    {
        SCOPED_TRACE("a failing pdftocairo");
        const fs::path stubs = testsupport::makeTempDir("stubs");
        testsupport::writeFile(stubs / "pdftocairo", "#!/bin/sh\necho 'Syntax Error: no pages here' >&2\nexit 3\n");
        fs::permissions(stubs / "pdftocairo", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        const std::string kept = path ? path : "";
        ::setenv("PATH", (stubs.string() + ":" + kept).c_str(), 1);
        const fs::path logFile = testsupport::testRoot() / "cups-print.log";
        CVXLogger::Reset();
        CVXLogger::InitLoggerWithLogFileName(logFile.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
        std::error_code ignored;
        fs::remove(scheduler->output, ignored);
        driver.onNextDialog([](ui::Dialog& d) {
            auto& dialog = static_cast<print::PrintDialog&>(d);
            EXPECT_TRUE(dialog.pickPrinter(kQueue));
            dialog.control(ui::IDOK).click();
            return -1;
        });
        const bool printed =
            controller.Print(CContentId{CContentId::kindTranscript, kGuid}, 0, false, false, nullptr);
        ::setenv("PATH", kept.c_str(), 1);
        const std::string log = testsupport::readFile(logFile);
        CVXLogger::Destroy();
        EXPECT_TRUE(printed);
        for (const auto& box : driver.messageBoxes()) ADD_FAILURE() << "message box: " << box.text;
        EXPECT_NE(log.find("The PostScript of the job could not be made (" + (stubs / "pdftocairo").string() +
                           " ended with code 3: Syntax Error: no pages here); the queue got the PDF"),
                  std::string::npos)
            << log;
        auto again = jobOutput(scheduler->output, 3);
        ASSERT_NE(again, nullptr) << "the job did not reach the queue\n" << errorLines(scheduler->log());
        EXPECT_EQ(again->numPages(), 3);
    }

    // A queue that takes PostScript: the print system converts the job (cups-filters), and a PDF
    // made from that PostScript (Ghostscript, as a PDF queue makes its files) still has the
    // transcript's text in fonts of their own, not in Type 3 shapes.
    if (::access("/usr/lib/cups/filter/pdftops", X_OK) != 0)
        GTEST_SKIP() << "the print system cannot convert PDF to PostScript (Debian cups-filters)";
    if (!onPath("gs"))
        GTEST_SKIP() << "no Ghostscript to make the PostScript queue's PDF (Debian ghostscript)";
    driver.onNextDialog([](ui::Dialog& d) {
        auto& dialog = static_cast<print::PrintDialog&>(d);
        EXPECT_TRUE(dialog.pickPrinter(kPostScriptQueue));
        dialog.control(ui::IDOK).click();
        return -1;
    });
    ASSERT_TRUE(controller.Print(CContentId{CContentId::kindTranscript, kGuid}, 0, false, false, nullptr));
    // Until the queue has written the whole PostScript job.
    std::string postscript;
    testsupport::waitUntil([&] {
        postscript = testsupport::readFile(scheduler->postscriptOutput);
        return postscript.find("%%EOF") != std::string::npos;
    });
    ASSERT_EQ(postscript.rfind("%!", 0), 0u) << "no PostScript job at " << scheduler->postscriptOutput << "\n"
                                             << errorLines(scheduler->log());
    const fs::path pdf = scheduler->postscriptOutput.parent_path() / "queue.pdf";
    ASSERT_EQ(run({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                   "-sOutputFile=" + pdf.string(), scheduler->postscriptOutput.string()}),
              0);
    auto document = Poppler::Document::load(QString::fromStdString(pdf.string()));
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->numPages(), 3);
    const QList<Poppler::FontInfo> fonts = document->fonts();
    EXPECT_FALSE(fonts.isEmpty()) << "no fonts: the pages became pictures";
    for (const Poppler::FontInfo& font : fonts)
        EXPECT_NE(font.type(), Poppler::FontInfo::Type3)
            << font.name().toStdString() << " is shapes, not a font";
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(kPageWords[p]);
        const std::string text = document->page(p)->text(QRectF()).toStdString();
        for (const std::string& line :
             {std::string(kPageWords[p]) + " said L1", std::string(kPageWords[p]) + " said L25"})
            EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
    }
}

}  // namespace
