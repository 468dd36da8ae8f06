#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "clipcutter/movrex/Movrex.h"
#include "platform/proc/Process.h"
#include "clipcutter/tests/ClipSources.h"
#include "clipcutter/tests/MediaProbe.h"
#include "devkit/VXLogger.h"
#include "tools/testsupport/MediaClipFile.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class MovrexTest : public ::testing::Test {
protected:
    // Each test has its own HOME: the next one's log opens there.
    void TearDown() override { CVXLogger::Reset(); }

    // The suite's one log folder, where the viewer and the import host write theirs.
    static fs::path logFile() {
        return fs::path(std::getenv("HOME")) / "Documents" / "Folvia" / "Log" / "VideoClipping.log";
    }
    // A numbered WMV of that many seconds, "a.wmv" in a new folder of that name.
    static std::string numberedWmv(double seconds, const std::string& folder = "src") {
        const fs::path path = testsupport::makeTempDir(folder) / "a.wmv";
        std::string error;
        EXPECT_TRUE(
            testsupport::writeNumberedClip(path.string(), testsupport::ClipFormat::Wmv, seconds, {}, &error))
            << error;
        return path.string();
    }
};

// Arguments that never reach a cut, and what they exit with.
TEST_F(MovrexTest, ExitCodesOfRefusedArguments) {
    const std::string source = numberedWmv(1);
    const std::string target = (testsupport::makeTempDir("out") / "c.wmv").string();
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{source, target, "0"}, -2},
        {{source, target, "0", "500", "9"}, -2},
        {{source, target, "12a", "500"}, -2},
        {{source, target, "-500", "500"}, -2},
        {{source, target, "0", ""}, -2},
        {{source, target, "0", "1234567890123456789"}, -2},
        {{"/v/a.mpg", target, "0", "500"}, -1},
        {{"/v.wmv/a", target, "0", "500"}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.exitCode, RunMovrex(c.arguments)) << c.arguments.size();
    EXPECT_FALSE(fs::exists(target));
}

// A 5 s source cut from 1000 to 3000 ms: frames 25 to 74, the extension's case not counting.
TEST_F(MovrexTest, CutsTheClipFrameAccurate) {
    const std::string source = numberedWmv(5);
    const fs::path upper = fs::path(source).parent_path() / "A.WMV";
    fs::rename(source, upper);
    const std::string target = (testsupport::makeTempDir("out") / "c.wmv").string();
    ASSERT_EQ(0, RunMovrex({upper.string(), target, "1000", "3000"}));
    const auto probe = cliptest::probeMedia(target);
    ASSERT_EQ(50u, probe.frameNumbers.size());
    EXPECT_EQ(25, probe.frameNumbers.front());
    EXPECT_EQ(74, probe.frameNumbers.back());
    EXPECT_NEAR(2.0, probe.durationSeconds, 1.0 / 25 + 0.05);
}

// "mms:" (letter case significant) is recompressed and fails fast on a closed port; "MMS:"
// goes to the trimmer, which cannot open it. Both exit 3 with their log lines; the log file
// carries the banner's values.
TEST_F(MovrexTest, EngineChoiceAndLog) {
    const std::string target = (testsupport::makeTempDir("out") / "c.wmv").string();
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(kMovrexCutFailed, RunMovrex({"mms://127.0.0.1:9/a.wmv", target, "0", "1000"}));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
    EXPECT_EQ(kMovrexCutFailed, RunMovrex({"MMS://127.0.0.1:9/a.wmv", target, "0", "1000"}));
    EXPECT_FALSE(fs::exists(target));

    const std::string log = testsupport::readFile(logFile());
    for (const char* text :
         {"Video Clipping (VZ-ZRT)", "6.6.0.48", "libavformat", "Recompressing failed with code",
          "Error: \t Input file name setting  failed : ", "Trimming failed with code"})
        EXPECT_NE(std::string::npos, log.find(text)) << text;
}

// The program itself: Linux keeps 8 bits of the exit code, so -2 arrives as 254 and -1 as 255.
TEST_F(MovrexTest, ProgramExitStatus) {
    const std::string source = numberedWmv(2);
    const std::string target = (testsupport::makeTempDir("out dir") / "c.wmv").string();
    auto run = [](const std::vector<std::string>& arguments) {
        return cliptest::runProgram(MOVREX_PROGRAM, arguments);
    };
    EXPECT_EQ(254u, run({source, target, "1"}));
    EXPECT_EQ(255u, run({"a.mpg", target, "0", "1"}));
    EXPECT_EQ(3u, run({source + ".missing.wmv", target, "0", "1000"}));
    EXPECT_EQ(0u, run({source, target, "500", "1500"}));
    EXPECT_EQ(25u, cliptest::probeMedia(target).frameNumbers.size());
}

// The program run as a person runs it: its exit status and what it said (stdout and stderr).
struct Said {
    std::uint32_t status;
    std::string text;
};
Said runMovrex(const std::vector<std::string>& arguments) {
    Said said;
    said.status = cliptest::runProgram(MOVREX_PROGRAM, arguments, &said.text);
    return said;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Usage for --help on standard output with status 0, and on standard error for a wrong argument
// count (also none), the value or the file concerned for the other refusals; the exit statuses
// stay -2, -1 and the failed cut's.
TEST_F(MovrexTest, SaysWhatItDoes) {
    const std::string source = numberedWmv(1);
    const fs::path folder = testsupport::makeTempDir("in");
    testsupport::writeFile(folder / "a.mpg", "not looked at");
    testsupport::writeFile(folder / "b.MP4", "not looked at");
    const std::string target = (testsupport::makeTempDir("out") / "c.wmv").string();
    const std::string usage = "Usage: movrex SOURCE TARGET START END\n";
    struct Case {
        std::vector<std::string> arguments;
        std::uint32_t status;
        std::string said;
    };
    const Case cases[] = {
        {{}, 254, usage},
        {{"--help"}, 0, usage},
        {{"-h"}, 0, usage},
        {{source, target, "1"}, 254, usage},
        {{source, target, "0", "1000", "9"}, 254, usage},
        {{source, target, "1x", "500"}, 254, "movrex: the start \"1x\" is not a time in milliseconds"},
        {{source, target, "0", "-5"}, 254, "movrex: the end \"-5\" is not a time in milliseconds"},
        {{(folder / "a.mpg").string(), target, "0", "1000"},
         255,
         "movrex: cannot cut " + (folder / "a.mpg").string() +
             ": only Windows Media sources (.wmv, .asf) are cut by this program\n"},
        {{(folder / "b.MP4").string(), target, "0", "1000"}, 255, "only Windows Media sources"},
        {{(folder / "gone.wmv").string(), target, "0", "1000"},
         3,
         "movrex: cannot open the source " + (folder / "gone.wmv").string() +
             ": No such file or directory\n"},
        {{source, "/nonexistent-folder/c.wmv", "0", "1000"},
         3,
         "movrex: cannot write the target /nonexistent-folder/c.wmv: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const Said said = runMovrex(c.arguments);
        EXPECT_EQ(c.status, said.status) << said.text;
        EXPECT_NE(std::string::npos, said.text.find(c.said)) << said.text;
    }
    EXPECT_FALSE(fs::exists(target));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, RunMovrex({"--help"}));
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(usage, 0), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A target that is the source, by its own name or through a link, is refused and the source
// stays whole.
TEST_F(MovrexTest, NeverWritesOverItsSource) {
    const fs::path folder = fs::path(numberedWmv(2)).parent_path();
    const fs::path source = folder / "a.wmv";
    const std::string bytes = testsupport::readFile(source);
    fs::create_symlink(source, folder / "link.wmv");
    fs::create_hard_link(source, folder / "hard.wmv");
    for (const fs::path& target :
         {source, folder / "." / "a.wmv", folder / "link.wmv", folder / "hard.wmv"}) {
        const Said said = runMovrex({source.string(), target.string(), "1000", "1500"});
        EXPECT_EQ(3u, said.status) << target;
        EXPECT_NE(std::string::npos,
                  said.text.find("the target " + target.string() + " is the source itself"))
            << said.text;
    }
    EXPECT_TRUE(bytes == testsupport::readFile(source));
    EXPECT_EQ((std::vector<std::string>{"a.wmv", "hard.wmv", "link.wmv"}), namesIn(folder));
}

// No clip without a frame: a range that starts at or past the end of the source (also of a
// truncated source's data) or holds no frame fails, saying why, and leaves the target as it
// was; a range that runs past the end is cut to the end, which the program and the log say.
TEST_F(MovrexTest, NoEmptyClipIsReportedAsMade) {
    const std::string source = numberedWmv(2);  // frames 0 to 49
    const fs::path truncated = fs::path(source).parent_path() / "truncated.wmv";
    const std::string whole = testsupport::readFile(numberedWmv(4, "long"));
    testsupport::writeFile(truncated, whole.substr(0, whole.size() / 2));
    const auto truncatedFrames = cliptest::probeMedia(truncated.string()).frameNumbers;
    ASSERT_GT(truncatedFrames.size(), 25u);
    ASSERT_LT(truncatedFrames.size(), 75u);
    const fs::path out = testsupport::makeTempDir("out");
    const fs::path target = out / "c.wmv";
    struct Case {
        std::string source;
        const char *start, *end, *said;
    };
    for (const Case& c : {Case{source, "2000", "3000", "is at or past the end of"},
                          Case{source, "20000", "25000", "is at or past the end of"},
                          Case{truncated.string(), "3500", "3900", "is at or past the end of"},
                          Case{source, "1000", "1010", "no frame of"}}) {
        testsupport::writeFile(target, "old clip");
        const Said said = runMovrex({c.source, target.string(), c.start, c.end});
        EXPECT_EQ(3u, said.status) << c.start;
        EXPECT_NE(std::string::npos, said.text.find(c.said)) << said.text;
        EXPECT_NE(std::string::npos, said.text.find(c.source)) << said.text;
        EXPECT_EQ("old clip", testsupport::readFile(target)) << c.start;
        EXPECT_EQ(std::vector<std::string>{"c.wmv"}, namesIn(out)) << c.start;
    }

    Said said = runMovrex({source, target.string(), "1500", "9000"});
    ASSERT_EQ(0u, said.status) << said.text;
    EXPECT_NE(std::string::npos, said.text.find("the source " + source + " ends at 2000 ms")) << said.text;
    auto clip = cliptest::probeMedia(target.string());
    ASSERT_FALSE(clip.frameNumbers.empty());
    EXPECT_EQ(37, clip.frameNumbers.front());  // 1480 ms, within half a frame of the start
    EXPECT_EQ(49, clip.frameNumbers.back());

    said = runMovrex({truncated.string(), target.string(), "1000", "3900"});
    ASSERT_EQ(0u, said.status) << said.text;
    EXPECT_NE(std::string::npos, said.text.find(" ends at ")) << said.text;
    clip = cliptest::probeMedia(target.string());
    ASSERT_FALSE(clip.frameNumbers.empty());
    EXPECT_EQ(25, clip.frameNumbers.front());
    EXPECT_EQ(truncatedFrames.back(), clip.frameNumbers.back());

    const std::string log = testsupport::readFile(logFile());
    EXPECT_NE(std::string::npos, log.find("the source " + source +
                                          " ends at 2000 ms: the clip was cut to there "
                                          "instead of 9000 ms"))
        << log;
    EXPECT_NE(std::string::npos, log.find("the clip's start (20000 ms) is at or past the end of " + source +
                                          " (2000 ms): no clip was made"))
        << log;
}

// A clip of a 29.97 frames-a-second source whose start falls between two frame times: its first
// and last pictures are the source's frames that the times name, and its sound keeps its place
// against them.
TEST_F(MovrexTest, ClipBetweenFrameTimesKeepsItsFramesAndSound) {
    std::string error;
    const std::string source = cliptest::madeSource(cliptest::MadeSource::Wmv, &error);
    if (source.empty()) GTEST_SKIP() << error;
    if (cliptest::programPath("ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    const fs::path target = testsupport::makeTempDir("out") / "c.wmv";
    const auto sourceTimes = cliptest::probeTimes(source);
    struct Case {
        const char* start;
        int first;
    };
    for (const Case& c : {Case{"1017", 30}, Case{"1050", 31}}) {  // frame 30 at 1001 ms, 31 at 1034 ms
        const Said said = runMovrex({source, target.string(), c.start, "3000"});
        ASSERT_EQ(0u, said.status) << said.text;
        const auto clip = cliptest::probeMedia(target.string());
        ASSERT_FALSE(clip.frameNumbers.empty());
        EXPECT_EQ(c.first, clip.frameNumbers.front()) << c.start;
        EXPECT_EQ(89, clip.frameNumbers.back()) << c.start;  // 2969.6 ms; frame 90 is at 3003 ms
        EXPECT_NEAR(0, cliptest::audioShiftMs(sourceTimes, cliptest::probeTimes(target.string()), c.first), 2)
            << c.start;
    }
}

// Serves one ASF file as a Windows Media stream over HTTP, as such stream servers answer a
// player: every answer begins with a "$H" chunk holding the file's header; a play request goes on
// with each data packet in a "$D" chunk, numbered from 0, and ends with a "$E" chunk.
class WindowsMediaStreamServer {
public:
    explicit WindowsMediaStreamServer(const std::string& asfFile) : m_file(testsupport::readFile(asfFile)) {
        splitFile();
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::listen(m_socket, 8) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
        m_accepting = std::thread([this] { accept(); });
    }
    ~WindowsMediaStreamServer() {
        m_stop = true;
        m_accepting.join();
        for (std::thread& t : m_answering) t.join();
        ::close(m_socket);
    }
    int port() const { return m_port; }
    int playRequests() const { return m_playRequests; }
    bool parsed() const { return m_packetSize > 0 && !m_packets.empty(); }

private:
    static std::uint64_t read64(const std::string& s, std::size_t at) {
        std::uint64_t v = 0;
        if (at + 8 <= s.size()) std::memcpy(&v, s.data() + at, 8);
        return v;
    }
    static std::uint32_t read32(const std::string& s, std::size_t at) {
        std::uint32_t v = 0;
        if (at + 4 <= s.size()) std::memcpy(&v, s.data() + at, 4);
        return v;
    }
    // The header is the header object with the data object's own 50-byte header; then come data
    // packets of the size the file properties give.
    void splitFile() {
        static const unsigned char fileProperties[16] = {0xa1, 0xdc, 0xab, 0x8c, 0x47, 0xa9, 0xcf, 0x11,
                                                         0x8e, 0xe4, 0x00, 0xc0, 0x0c, 0x20, 0x53, 0x65};
        const std::uint64_t headerSize = read64(m_file, 16);
        if (headerSize < 30 || headerSize + 50 > m_file.size()) return;
        std::size_t at = 30;
        for (std::uint32_t i = 0, n = read32(m_file, 24); i < n && at + 24 <= headerSize; ++i) {
            if (std::memcmp(m_file.data() + at, fileProperties, 16) == 0)
                m_packetSize = read32(m_file, at + 92);
            const std::uint64_t size = read64(m_file, at + 16);
            if (size < 24) return;
            at += size;
        }
        m_header = m_file.substr(0, headerSize + 50);
        const std::uint64_t end =
            std::min<std::uint64_t>(headerSize + read64(m_file, headerSize + 16), m_file.size());
        for (std::uint64_t p = headerSize + 50; m_packetSize > 0 && p + m_packetSize <= end;
             p += m_packetSize)
            m_packets.push_back(m_file.substr(p, m_packetSize));
    }
    static std::string chunk(const char* kind, std::uint32_t sequence, const std::string& body) {
        const std::uint16_t length = static_cast<std::uint16_t>(body.size() + 8);
        std::string c(kind, 2);
        c.append(reinterpret_cast<const char*>(&length), 2);
        c.append(reinterpret_cast<const char*>(&sequence), 4);
        c.append(2, '\0');
        c.append(reinterpret_cast<const char*>(&length), 2);
        return c + body;
    }
    void accept() {
        pollfd waiting = {m_socket, POLLIN, 0};
        while (!m_stop) {
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) m_answering.emplace_back([this, connection] { answer(connection); });
        }
    }
    void answer(int connection) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            // The request, or the server's end; a client silent for the hang bound is dropped.
            pollfd readable = {connection, POLLIN, 0};
            if (!testsupport::waitUntil([&] { return m_stop || ::poll(&readable, 1, 50) != 0; }) || m_stop)
                break;
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        if (request.compare(0, 4, "GET ") == 0) {
            std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: application/vnd.ms.wms-hdr.asfv1\r\n\r\n" +
                                chunk("$H", 0, m_header);
            if (request.find("xPlayStrm=1") != std::string::npos) {
                ++m_playRequests;
                for (std::size_t i = 0; i < m_packets.size(); ++i)
                    reply += chunk("$D", static_cast<std::uint32_t>(i), m_packets[i]);
                const std::uint16_t four = 4;
                reply += std::string("$E", 2) + std::string(reinterpret_cast<const char*>(&four), 2) +
                         std::string(4, '\0');
            }
            for (std::size_t sent = 0; sent < reply.size() && !m_stop;) {
                const ssize_t n = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        }
        ::close(connection);
    }

    std::string m_file, m_header;
    std::uint32_t m_packetSize = 0;
    std::vector<std::string> m_packets;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_playRequests{0};
    std::thread m_accepting;
    std::vector<std::thread> m_answering;
};

// A "mms:" address, which goes to recompression, is read as a Windows Media stream: the clip
// holds the stretch at the source's own times, recompressed to WMV2 and WMA2.
TEST_F(MovrexTest, RecompressesAWindowsMediaStream) {
    WindowsMediaStreamServer server(numberedWmv(3));
    ASSERT_TRUE(server.parsed());
    ASSERT_NE(0, server.port());
    const fs::path target = testsupport::makeTempDir("out") / "c.wmv";
    const std::string address = "mms://127.0.0.1:" + std::to_string(server.port()) + "/depositions/a.wmv";
    const Said said = runMovrex({address, target.string(), "1000", "2000"});
    ASSERT_EQ(0u, said.status) << said.text;
    EXPECT_GT(server.playRequests(), 0);
    const auto probe = cliptest::probeMedia(target.string());
    EXPECT_EQ("asf", probe.format);
    ASSERT_EQ(25u, probe.frameNumbers.size());
    EXPECT_EQ(25, probe.frameNumbers.front());
    EXPECT_EQ(49, probe.frameNumbers.back());
    EXPECT_NEAR(1.0, probe.frameTimes.front(), 0.02);
    EXPECT_GT(probe.audioPackets, 0);

    // Past the stream's end, no clip.
    testsupport::writeFile(target, "old clip");
    const Said past = runMovrex({address, target.string(), "5000", "6000"});
    EXPECT_EQ(3u, past.status);
    EXPECT_NE(std::string::npos, past.text.find("is at or past the end of " + address)) << past.text;
    EXPECT_EQ("old clip", testsupport::readFile(target));
}

// Ended by a logout, a stop or Ctrl+C while it waits on a stream that never answers, the
// program ends its cut as a stop from the viewer does: it exits by itself, and no partial clip
// stays.
TEST_F(MovrexTest, EndsItsCutOnTerminationSignals) {
    const fs::path out = testsupport::makeTempDir("out");
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        // A server that takes the connection and never answers it.
        const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), size), 0);
        ASSERT_EQ(::listen(listening, 8), 0);
        ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &size), 0);
        const std::string source = "mms://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/a.wmv";
        const fs::path target = out / "c.wmv";
        plat::proc::Process movrex;
        ASSERT_EQ(plat::proc::Process::start(MOVREX_PROGRAM, {source, target.string(), "0", "1000"}, movrex), 0u);
        // It waits on the stream once its connection is there.
        pollfd waiting = {listening, POLLIN, 0};
        ASSERT_TRUE(testsupport::waitUntil([&] { return ::poll(&waiting, 1, 50) > 0; }));
        const int connection = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_EQ(::kill(movrex.pid(), signal), 0);
        EXPECT_EQ(movrex.wait(), static_cast<std::uint32_t>(kMovrexCutFailed));
        EXPECT_TRUE(fs::is_empty(out));
        ::close(connection);
        ::close(listening);
    }
}

}  // namespace
