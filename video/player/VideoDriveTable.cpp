#include "video/player/VideoDriveTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/fs/FileSystem.h"

namespace fs = std::filesystem;

namespace {

// Mount points of the mount table with their file-system types. The escapes of the table
// ("\040" for a space) are decoded.
std::vector<std::pair<std::string, std::string>> readMounts() {
    std::vector<std::pair<std::string, std::string>> mounts;
    std::ifstream in("/proc/self/mounts");
    std::string line;
    int count = 0;
    while (std::getline(in, line) && ++count < 100000) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type)) continue;
        std::string decoded;
        for (std::size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size()) {
                decoded += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                decoded += point[i];
            }
        }
        mounts.emplace_back(decoded, type);
    }
    return mounts;
}

bool isMountPoint(const std::string& root) {
    std::string want = root;
    while (want.size() > 1 && want.back() == '/') want.pop_back();
    for (const auto& [point, type] : readMounts())
        if (point == want) return true;
    return false;
}

// The probe wait of new tables.
std::atomic<std::chrono::milliseconds::rep> g_defaultProbeWaitMs{150};

// A root whose probe has been out this long belongs to a drive that hangs (a dead network share,
// a disc that does not spin up): it counts as gone until the probe returns. A drive that is only
// slow on a busy machine answers in far less.
constexpr std::chrono::seconds kGoneAfter{5};

// What the probes share. It is never destroyed: the thread of a probe whose drive hangs may
// still run as the program exits, and finds it whole.
struct Probes {
    std::mutex mutex;
    // Roots being probed, with the time their probe began, so that a hung drive is not probed
    // again and again by new threads.
    std::map<std::string, std::chrono::steady_clock::time_point> probing;
    // Answers of probes that came after their caller stopped waiting, by path, for the next probe.
    std::map<std::string, bool> lateAnswers;
    std::function<void(const std::string&)> delay;  // tests of a slow drive
};

Probes& probes() {
    static Probes* const shared = new Probes;
    return *shared;
}

// The path is the program's Windows-1252 text; the file on disk is named in UTF-8.
bool regularFile(const std::string& path) {
    const std::optional<std::string> host = plat::fs::hostPath(path);
    struct stat st {};
    return host && ::stat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

CVideoDriveTable::CVideoDriveTable() : m_probeWait(g_defaultProbeWaitMs.load()) {}

void CVideoDriveTable::SetDefaultProbeWaitForTesting(std::chrono::milliseconds wait) {
    g_defaultProbeWaitMs = wait.count();
}

void CVideoDriveTable::SetProbeDelayForTesting(std::function<void(const std::string&)> delay) {
    Probes& shared = probes();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.delay = std::move(delay);
}
CVideoDriveTable::~CVideoDriveTable() = default;
CVideoDriveTable::CVideoDriveTable(const CVideoDriveTable&) = default;
CVideoDriveTable& CVideoDriveTable::operator=(const CVideoDriveTable&) = default;

CVideoDriveTable::DriveType CVideoDriveTable::TypeOfFileSystem(const std::string& fsType) {
    if (fsType == "iso9660" || fsType == "udf") return kCdRom;
    if (fsType == "tmpfs") return kRamDisk;
    if (fsType == "vfat" || fsType == "exfat" || fsType == "ntfs" || fsType == "ntfs3") return kRemovable;
    return kFixed;
}

CVideoDriveTable CVideoDriveTable::FromSystem() {
    CVideoDriveTable table;
    const char* home = std::getenv("HOME");
    table.Set(2, home && *home ? home : "/", kFixed);
    const char* user = std::getenv("USER");
    std::vector<std::string> parents;
    if (user && *user) {
        parents.push_back(std::string("/media/") + user);
        parents.push_back(std::string("/run/media/") + user);
    }
    parents.push_back("/mnt");
    const auto mounts = readMounts();
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& [point, type] : mounts) {
        for (const std::string& parent : parents) {
            if (point.size() > parent.size() + 1 && point.compare(0, parent.size(), parent) == 0 &&
                point[parent.size()] == '/' && point.find('/', parent.size() + 1) == std::string::npos) {
                found.emplace_back(point, type);
            }
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                found.end());
    int drive = 3;
    for (const auto& [point, type] : found) {
        if (drive >= kDriveCount) break;
        table.Set(drive++, point, TypeOfFileSystem(type), true);
    }
    return table;
}

void CVideoDriveTable::Set(int drive, const std::string& root, DriveType type, bool mustBeMounted) {
    if (drive < 0 || drive >= kDriveCount) return;
    m_drives[static_cast<std::size_t>(drive)] = Drive{root, type, mustBeMounted};
}

int CVideoDriveTable::GetType(int drive) const {
    if (drive < 0 || drive >= kDriveCount) return kNoRoot;
    return m_drives[static_cast<std::size_t>(drive)].type;
}

const std::string& CVideoDriveTable::GetRoot(int drive) const {
    static const std::string none;
    if (drive < 0 || drive >= kDriveCount) return none;
    return m_drives[static_cast<std::size_t>(drive)].root;
}

int CVideoDriveTable::DriveOf(const std::string& path) {
    if (path.empty()) return -1;
    const char c = path[0];
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return -1;
}

bool CVideoDriveTable::IsLetterPath(const std::string& path) {
    return path.size() >= 2 && DriveOf(path) >= 0 && path[1] == ':';
}

std::string CVideoDriveTable::ToFileSystemPath(const std::string& path) const {
    const int d = DriveOf(path);
    if (!IsLetterPath(path) || d < 0) return path;
    const Drive& drive = m_drives[static_cast<std::size_t>(d)];
    if (drive.root.empty() || drive.type == kNoRoot) return {};
    std::string rest = path.substr(2);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    std::string root = drive.root;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (rest.empty() || rest[0] != '/') rest.insert(rest.begin(), '/');
    return root == "/" ? rest : root + rest;
}

std::string CVideoDriveTable::ToLetterPath(const std::string& path) const {
    if (IsLetterPath(path)) return path;
    int best = -1;
    std::size_t bestLength = 0;
    for (int d = 0; d < kDriveCount; ++d) {
        std::string root = m_drives[static_cast<std::size_t>(d)].root;
        if (root.empty() || m_drives[static_cast<std::size_t>(d)].type == kNoRoot) continue;
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        const bool under = path == root || (path.compare(0, root.size(), root) == 0 &&
                                            (root == "/" || path[root.size()] == '/'));
        if (under && root.size() > bestLength) {
            best = d;
            bestLength = root.size();
        }
    }
    if (best < 0) return path;
    std::string rest = path.substr(bestLength == 1 ? 0 : bestLength);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    if (rest.empty() || rest[0] != '\\') rest.insert(rest.begin(), '\\');
    return std::string(1, static_cast<char>('a' + best)) + ":" + rest;
}

CVideoDriveTable::Presence CVideoDriveTable::Probe(const std::string& path) const {
    const std::string real = ToFileSystemPath(path);
    if (real.empty()) return Presence::kAbsent;
    std::string root;
    if (const int d = DriveOf(path); IsLetterPath(path) && d >= 0) {
        const Drive& drive = m_drives[static_cast<std::size_t>(d)];
        if (drive.mustBeMounted && !isMountPoint(drive.root)) return Presence::kAbsent;
        root = drive.root;
    } else {
        root = real;
    }
    struct Pending {
        std::promise<bool> answer;
        bool abandoned = false;  // the caller stopped waiting: the answer goes to lateAnswers
    };
    auto pending = std::make_shared<Pending>();
    std::future<bool> answer = pending->answer.get_future();
    std::function<void(const std::string&)> delay;
    Probes& shared = probes();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (const auto late = shared.lateAnswers.find(real); late != shared.lateAnswers.end()) {
            const bool exists = late->second;
            shared.lateAnswers.erase(late);
            return exists ? Presence::kPresent : Presence::kAbsent;
        }
        if (const auto busy = shared.probing.find(root); busy != shared.probing.end()) {
            const bool gone = std::chrono::steady_clock::now() - busy->second > kGoneAfter;
            return gone ? Presence::kAbsent : Presence::kUnknown;
        }
        shared.probing.emplace(root, std::chrono::steady_clock::now());
        delay = shared.delay;
    }
    // The stat runs on its own thread; a drive that hangs keeps that thread, not this one.
    std::thread([pending, real, root, delay, &shared] {
        if (delay) delay(real);
        const bool exists = regularFile(real);
        // Under the lock: the root is free again before anyone hears the answer, and the answer
        // goes either to the caller still waiting or to the next probe of the path.
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.probing.erase(root);
        if (pending->abandoned)
            shared.lateAnswers[real] = exists;
        else
            pending->answer.set_value(exists);
    }).detach();
    if (answer.wait_for(m_probeWait) != std::future_status::ready) {
        std::lock_guard<std::mutex> lock(shared.mutex);
        // The answer may have come between the wait's end and the lock.
        if (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            pending->abandoned = true;
            return Presence::kUnknown;
        }
    }
    return answer.get() ? Presence::kPresent : Presence::kAbsent;
}
