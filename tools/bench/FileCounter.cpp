#include "tools/bench/FileCounter.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

namespace bench {
namespace {

// Watches a folder tree through inotify. A folder created during the run is watched as soon as
// its event is read and then listed, so that files made in it before the watch are counted too;
// the set of names seen keeps a file from counting twice.
class TreeWatch {
public:
    explicit TreeWatch(const std::string& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watch(folder);
    }
    ~TreeWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }

    // Reads events until `stop` is set and no more are pending.
    void run(const std::atomic<bool>& stop) {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const bool stopping = stop.load();
            pollfd pfd{m_fd, POLLIN, 0};
            if (::poll(&pfd, 1, stopping ? 0 : 20) <= 0) {
                if (stopping) return;
                continue;
            }
            const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                const auto folder = m_folders.find(event->wd);
                if (folder == m_folders.end() || event->len == 0) continue;
                const std::string path = folder->second + "/" + event->name;
                if (event->mask & IN_ISDIR)
                    watch(path);
                else
                    m_files.insert(path);
            }
        }
    }

    std::size_t fileCount() const { return m_files.size(); }

private:
    void watch(const std::string& folder) {
        const int wd = ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
        if (wd < 0) return;
        m_folders[wd] = folder;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.is_directory(error))
                watch(entry.path().string());
            else
                m_files.insert(entry.path().string());
        }
    }

    int m_fd;
    std::map<int, std::string> m_folders;
    std::set<std::string> m_files;
};

}  // namespace

std::size_t CountCreatedFiles(const std::string& folder, const std::function<void()>& work) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    TreeWatch watch(folder);
    const std::size_t before = watch.fileCount();
    std::atomic<bool> stop{false};
    std::thread reader([&] { watch.run(stop); });
    work();
    stop = true;
    reader.join();
    return watch.fileCount() - before;
}

}  // namespace bench
