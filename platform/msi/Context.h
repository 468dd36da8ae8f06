#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The installer context of a custom action: its properties, target folders, log and message
// boxes, the components it knows and the folders it installs into.
namespace plat::msi {

inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kMoreData = 234;
inline constexpr std::uint32_t kBadPathname = 161;

// The state of a component as a path query reports it.
enum class InstallState { Unknown = -1, Absent = 2, Local = 3 };

// Where an installation puts per-user things: a home folder and its XDG data and config folders,
// plus the further data folders searched for MIME types and desktop entries.
struct Target {
    std::string home;
    std::string dataHome;
    std::string configHome;
    std::vector<std::string> dataDirs;
    // Whether scheduled tasks are switched on in the service manager after their files are written.
    bool activate = true;
    // A stand-in home (rootTarget): the one folder the actions change, whatever HOME holds; the
    // folders beside it are nobody's profiles.
    bool standIn = false;
};

// The user's own folders ($HOME, $XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_DATA_DIRS). Without an
// absolute HOME the home is the account's in the password database; without either it is empty,
// and so are the data and config folders that no absolute XDG variable gives.
Target userTarget();
// The account's home folder from the password database; empty when it has none (or a relative one).
std::string accountHome();
// A stand-in home at `root` (for packaging and tests): root/.local/share and root/.config, and no
// further data folders; marked as a stand-in.
Target rootTarget(const std::string& root);

struct MessageBox {
    std::string text;
    std::string caption;
    unsigned flags = 0;
};

// One installer session. Everything set is recorded in order; the observer, when given, sees
// each log line and message box as it comes. Virtual so that a test can refuse a target path or
// answer a box differently.
class Context {
public:
    explicit Context(Target target = userTarget());
    virtual ~Context();

    // The property's text; empty when it is not set.
    virtual std::string property(const std::string& name) const;
    virtual void setProperty(const std::string& name, const std::string& value);
    // Sets a folder's target path; a path that is not absolute is refused with kBadPathname.
    virtual std::uint32_t setTargetPath(const std::string& folder, const std::string& path);
    // An information message for the installer's log.
    virtual void logInfo(const std::string& text);
    // Shows a box and returns the answer; unattended, the first button's (IDOK).
    virtual int messageBox(const std::string& text, const std::string& caption, unsigned flags);
    // Tells the person running the installation what failed, where and why. The installer's log
    // keeps its own lines; this text is for the terminal or window of whoever installs.
    virtual void reportFailure(const std::string& text);
    // Where a component of a product is installed: Local with its key path, else Unknown.
    virtual InstallState componentPath(const std::string& product, const std::string& component,
                                       std::string& path) const;

    void addComponent(const std::string& component, const std::string& path);
    const Target& target() const { return m_target; }

    const std::vector<std::string>& log() const { return m_log; }
    const std::vector<MessageBox>& boxes() const { return m_boxes; }
    const std::vector<std::string>& failures() const { return m_failures; }
    // Properties and target paths as they were set, in order (a later set of a name is listed again).
    const std::vector<std::pair<std::string, std::string>>& propertiesSet() const { return m_propertiesSet; }
    const std::vector<std::pair<std::string, std::string>>& targetPathsSet() const {
        return m_targetPathsSet;
    }

    using LogObserver = std::function<void(const std::string& line)>;
    using BoxObserver = std::function<void(const MessageBox& box)>;
    using FailureObserver = std::function<void(const std::string& text)>;
    void observe(LogObserver onLog, BoxObserver onBox, FailureObserver onFailure = nullptr);

private:
    Target m_target;
    std::map<std::string, std::string> m_properties;
    std::map<std::string, std::string> m_components;
    std::vector<std::string> m_log;
    std::vector<MessageBox> m_boxes;
    std::vector<std::string> m_failures;
    std::vector<std::pair<std::string, std::string>> m_propertiesSet;
    std::vector<std::pair<std::string, std::string>> m_targetPathsSet;
    LogObserver m_onLog;
    BoxObserver m_onBox;
    FailureObserver m_onFailure;
};

}  // namespace plat::msi
