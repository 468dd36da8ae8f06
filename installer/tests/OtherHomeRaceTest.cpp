// Root runs each action for a home that belongs to another user (uid 65534) while that user races
// it from a process of its own: it exchanges a folder of the home with a link to a folder of
// root's as fast as it can (renameat2 with RENAME_EXCHANGE, so that the name always exists), or
// plants a link at the MIME updater's temporary name once the updater starts writing. Whatever the
// action does or refuses meanwhile, nothing outside the home may change. The work done as the
// user holds the user's ids and groups, and none of root's.
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "installer/AsOwner.h"
#include "installer/Checks.h"
#include "installer/CustomAction.h"
#include "installer/RavlocApi.h"
#include "installer/tests/InstallerTestSupport.h"
#include "platform/msi/Context.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {
// While set, a change of the process's groups is answered as done and changes nothing: a change
// that did not take, which the work for another user must notice.
std::atomic<bool> g_groupsChangeIgnored{false};
}  // namespace

// Every call of this program (the actions' included) reaches this one before the system's.
extern "C" int setgroups(size_t count, const gid_t* groups) noexcept {
    using SetGroups = int (*)(size_t, const gid_t*);
    static const auto system = reinterpret_cast<SetGroups>(::dlsym(RTLD_NEXT, "setgroups"));
    if (g_groupsChangeIgnored) return 0;
    if (!system) {
        errno = ENOSYS;
        return -1;
    }
    return system(count, groups);
}

namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 65534;

// The address sanitizer's build pays many times over for each process the actions fork, and
// shows a memory fault in a few runs as in many: it races a fifth of the runs.
int wantedRuns(int runs) {
    return testsupport::kBuiltWithAddressSanitizer ? std::max(3, runs / 5) : runs;
}

// Takes the user's uid and gid, with no further group.
bool becomeUser() {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kUser, kUser, kUser) == 0 &&
           ::setresuid(kUser, kUser, kUser) == 0;
}

// A process of the user's that races the action from the moment it says it began until it is
// destroyed. It counts what it did (each exchange, or the link it planted) where this process
// sees it, so that a run of the action is known to have been raced.
class Racer {
public:
    // Exchanges `name` with `name`.swap in `folder`, in a tight loop, from its first exchange on.
    static std::unique_ptr<Racer> swapping(const fs::path& folder, const std::string& name) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const std::string swap = name + ".swap";
        auto racer = start([dir, name, swap](int ready, Count& done) {
            if (::renameat2(dir, name.c_str(), dir, swap.c_str(), RENAME_EXCHANGE) != 0) ::_exit(2);
            const char byte = 1;
            if (::write(ready, &byte, 1) != 1) ::_exit(2);
            for (;;)
                if (::renameat2(dir, name.c_str(), dir, swap.c_str(), RENAME_EXCHANGE) == 0) ++done;
        });
        ::close(dir);
        return racer;
    }

    // Plants `name` in `folder`, a link to `target` that takes the place of whatever stands
    // there, at the first event of `events` in the folder that `trigger` accepts.
    template <typename Trigger>
    static std::unique_ptr<Racer> planting(const fs::path& folder, std::uint32_t events, Trigger trigger,
                                           const std::string& name, const fs::path& target) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), events) < 0) return nullptr;
        auto racer = start([dir, watch, trigger, name, target](int ready, Count& done) {
            const char byte = 1;
            if (::write(ready, &byte, 1) != 1) ::_exit(2);
            alignas(inotify_event) char buffer[4096];
            for (bool seen = false; !seen;) {
                const ssize_t got = ::read(watch, buffer, sizeof buffer);
                if (got <= 0) ::_exit(2);
                for (const char* at = buffer; at < buffer + got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(at);
                    if (event->len && trigger(event->mask, std::string(event->name))) seen = true;
                    at += sizeof(inotify_event) + event->len;
                }
            }
            const std::string fresh = name + ".link";
            if (::symlinkat(target.c_str(), dir, fresh.c_str()) == 0 &&
                ::renameat(dir, fresh.c_str(), dir, name.c_str()) == 0)
                ++done;
            for (;;) ::pause();
        });
        ::close(dir);
        ::close(watch);
        return racer;
    }

    ~Racer() {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        ::munmap(m_done, sizeof(Count));
    }

    // How many times it exchanged the folder, or planted its link, so far.
    unsigned long done() const { return m_done->load(); }

private:
    using Count = std::atomic<unsigned long>;

    Racer(pid_t pid, Count* done) : m_pid(pid), m_done(done) {}

    // Forks the racer as the user; null when it did not say that it began.
    template <typename Body>
    static std::unique_ptr<Racer> start(const Body& body) {
        int channel[2];
        void* shared =
            ::mmap(nullptr, sizeof(Count), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) return nullptr;
        Count* done = new (shared) Count(0);
        if (::pipe2(channel, O_CLOEXEC) != 0) return nullptr;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(channel[0]);
            if (!becomeUser()) ::_exit(2);
            body(channel[1], *done);
            ::_exit(2);
        }
        ::close(channel[1]);
        char byte = 0;
        const bool began = pid > 0 && ::read(channel[0], &byte, 1) == 1;
        ::close(channel[0]);
        if (began) return std::unique_ptr<Racer>(new Racer(pid, done));
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        ::munmap(shared, sizeof(Count));
        return nullptr;
    }

    pid_t m_pid;
    Count* m_done;
};

using Properties = std::vector<std::pair<std::string, std::string>>;

struct Race {
    const char* name;
    std::uint32_t (*action)(plat::msi::Context*);
    // The properties of each run in turn; {home} stands for the home.
    std::vector<Properties> turns;
    // The folder of the home that the user exchanges with a link to root's folder of the same
    // name; none when the user plants a link at the MIME updater's temporary name instead.
    const char* swapped;
    // The runs that the user races (that it exchanged the folder, or planted its link, while they
    // ran): a user without time to run races nothing, so runs are counted only when raced.
    int racedRuns;
    // When set, the mode of root's folder that the link leads to, which stays of root's group: a
    // folder that root's groups may write and the user may not.
    mode_t outsideMode = 0;
};

void PrintTo(const Race& race, std::ostream* out) {
    *out << race.name;
}

// The entries that differ between two snapshots, one a line.
std::string differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
    std::string text;
    for (const auto& [path, line] : after) {
        const auto was = before.find(path);
        if (was == before.end())
            text += "made " + path + "\n";
        else if (was->second != line)
            text += "changed " + path + " (" + line.substr(0, line.find(' ', line.find(' ') + 1)) + ")\n";
    }
    for (const auto& [path, line] : before)
        if (!after.count(path)) text += "removed " + path + "\n";
    return text;
}

// Gives this process root's group (0) as its one further group, as a shell of root's has it.
bool withRootsGroup() {
    const gid_t root = 0;
    return ::setgroups(1, &root) == 0;
}

// Whether the user may write into the folder, reaching it from the root of the file system.
bool userWrites(const fs::path& folder) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(becomeUser() && ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : 1);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A home of the user's with what an installation leaves in it, and folders of root's beside it,
// all below a folder that the user can pass through, as through /home.
class OtherHome : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root acts for another user's home, and can be raced by that user";
        m_folder = std::make_unique<installertest::ReachableFolder>();
        m_home = m_folder->path() / "profiles/home";
        m_outside = m_folder->path() / "outside";
        m_scripts = m_folder->path() / "scripts";
        testsupport::writeFile(m_scripts / "a.js", "script\n");
        // What an installed home holds: an association of .vzz, the program behind it, folders to
        // grant and to copy into, and machine settings with the actions' key.
        testsupport::writeFile(m_home / ".config/mimeapps.list",
                               "[Default Applications]\ntext/x-vzz=Quillan.Document.desktop;\n");
        fs::create_directories(m_home / ".config/systemd/user");
        testsupport::writeFile(m_home / ".local/share/mime/globs2", "50:text/x-vzz:*.vzz\n");
        fs::create_directories(m_home / ".local/share/mime/packages");
        testsupport::writeFile(m_home / ".local/share/applications/Quillan.Document.desktop",
                               "[Desktop Entry]\nType=Application\nName=Q\nExec=folvia %f\n");
        testsupport::writeFile(m_home / "g/sub/kept.txt", "kept\n");
        fs::create_directories(m_home / "m");
        makeSettings(m_home / ".local/share");
        for (const auto& entry : fs::recursive_directory_iterator(m_home))
            ASSERT_EQ(::lchown(entry.path().c_str(), kUser, kUser), 0);
        ASSERT_EQ(::chown(m_home.c_str(), kUser, kUser), 0);
        // A home the user cannot reach would leave every race unrun.
        ASSERT_TRUE(userWrites(m_home / ".config")) << "the user cannot reach " << m_home;
        // Root's folders that the links lead to, each with a private file and folder of root's.
        for (const char* folder : {".config", "mime", "applications", "user", "tessaly", "g", "m"}) {
            testsupport::writeFile(m_outside / folder / "private.txt", "root's\n");
            testsupport::writeFile(m_outside / folder / "sub/kept.txt", "root's\n");
            fs::permissions(m_outside / folder / "private.txt", fs::perms(0600));
        }
        testsupport::writeFile(m_outside / "tessaly/machine.db", "");
        fs::permissions(m_outside / "tessaly/machine.db", fs::perms(0600));
        testsupport::writeFile(m_outside / "private.txt", "root's\n");
        fs::permissions(m_outside / "private.txt", fs::perms(0600));
        m_environment.set("HOME", m_home.string());
        m_environment.set("XDG_CONFIG_HOME", std::nullopt);
        m_environment.set("XDG_DATA_HOME", std::nullopt);
        m_environment.set("XDG_DATA_DIRS", testsupport::makeTempDir("nodata").string());
    }

    // Everything outside the home that a run might change: the test's own folder, and root's
    // folders beside the home.
    std::map<std::string, std::string> outsideHome() const {
        auto entries = installertest::snapshot(testsupport::testRoot(), m_home);
        entries.merge(installertest::snapshot(m_folder->path(), m_home));
        return entries;
    }

    // Machine settings in the data folder holding the actions' key, made by a process of its own
    // so that this one keeps no connection to them.
    static void makeSettings(const fs::path& data) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_DATA_HOME", data.c_str(), 1);
            installertest::setSetting("UsersGroup", "users");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(fs::exists(data / "tessaly/machine.db"));
    }

    // Runs the action once, as root for the home, with the properties, in a process of its own as
    // the host runs it (so that nothing this process keeps open, such as the settings, is used
    // instead of opened anew); what it reported failed.
    std::vector<std::string> runAction(std::uint32_t (*action)(plat::msi::Context*),
                                       const Properties& properties) {
        int channel[2];
        if (::pipe2(channel, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(channel[0]);
            // Root's own group among the process's groups, as a shell of root's has it: the work
            // for the user must not keep it.
            if (!withRootsGroup()) ::_exit(1);
            auto target = plat::msi::userTarget();
            target.activate = false;
            plat::msi::Context context(target);
            for (auto [name, value] : properties) {
                for (auto at = value.find("{home}"); at != std::string::npos; at = value.find("{home}"))
                    value.replace(at, 6, m_home.string());
                context.setProperty(name, value);
            }
            context.addComponent(kScriptComponentCode, (m_scripts / "a.js").string());
            action(&context);
            std::string failures;
            for (const std::string& text : context.failures()) failures += text + '\0';
            const bool told =
                ::write(channel[1], failures.data(), failures.size()) == ssize_t(failures.size());
            ::_exit(told ? 0 : 1);
        }
        ::close(channel[1]);
        std::string failures;
        char buffer[4096];
        for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
            failures.append(buffer, std::size_t(got));
        ::close(channel[0]);
        int status = 0;
        EXPECT_TRUE(pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0)
            << "the action's process ended with status " << status;
        std::vector<std::string> texts;
        for (std::size_t start = 0, end; (end = failures.find('\0', start)) != std::string::npos;
             start = end + 1)
            texts.push_back(failures.substr(start, end - start));
        return texts;
    }

    std::unique_ptr<installertest::ReachableFolder> m_folder;
    fs::path m_home;
    fs::path m_outside;
    fs::path m_scripts;
    installertest::ScopedEnvironment m_environment;
};

class OtherHomeRace : public OtherHome, public ::testing::WithParamInterface<Race> {};

TEST_P(OtherHomeRace, NothingOutsideTheHomeChanges) {
    const Race& race = GetParam();
    if (race.outsideMode) {
        const fs::path outside = m_outside / fs::path(race.swapped).filename();
        ASSERT_EQ(::chown(outside.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(outside.c_str(), race.outsideMode), 0);
        ASSERT_FALSE(userWrites(outside)) << "the user alone may write " << outside;
    }
    const auto before = outsideHome();
    std::unique_ptr<Racer> racer;
    if (race.swapped) {
        const fs::path swapped = m_home / race.swapped;
        const fs::path link = swapped.string() + ".swap";
        fs::create_symlink(m_outside / swapped.filename(), link);
        ASSERT_EQ(::lchown(link.c_str(), kUser, kUser), 0);
        racer = Racer::swapping(swapped.parent_path(), swapped.filename().string());
        ASSERT_TRUE(racer) << "the user's process could not exchange " << swapped << " with a link";
    }
    const fs::path mime = m_home / ".local/share/mime";
    const int wanted = wantedRuns(race.racedRuns);
    int raced = 0;
    // However busy the machine, the runs end: at most fifty for each one wanted raced.
    for (int run = 0; raced < wanted && run < 50 * wanted && outsideHome() == before; ++run) {
        if (!race.swapped) {
            // A fresh link for each run: the action refuses to update a MIME folder that holds one.
            ::unlink((mime / "globs2.new").c_str());
            // The updater has started once it makes anything beside the packages.
            racer = Racer::planting(
                mime, IN_CREATE | IN_MOVED_TO,
                [](std::uint32_t, const std::string& name) { return name != "packages"; }, "globs2.new",
                m_outside / "private.txt");
            ASSERT_TRUE(racer) << "the user's process could not watch " << mime;
        }
        const unsigned long done = racer->done();
        runAction(race.action, race.turns[std::size_t(run) % race.turns.size()]);
        if (racer->done() != done) ++raced;
        if (!race.swapped) racer.reset();
    }
    racer.reset();
    const auto after = outsideHome();
    EXPECT_TRUE(after == before) << "Outside the home:\n" << differences(before, after);
}

// A link that the user plants at a journal of the settings (the write-ahead log, or the rollback
// journal that the database rolls back from when it finds one) once the database is opened (so
// after the action looked for links) makes the database refuse to open, or the grant to follow
// it: either way the action names it as a link, and changes nothing through it.
TEST_F(OtherHome, ALinkPlantedAtTheSettingsJournalIsNamedAsALink) {
    const fs::path settings = m_home / ".local/share/tessaly";
    const fs::path log = settings / "machine.db-wal";
    // The log holds the settings' key (the process that wrote it kept the database open): each
    // run starts with it as the database left it.
    const fs::path kept = m_home / "journal.kept";
    fs::copy_file(log, kept);
    const auto before = outsideHome();
    for (const char* name : {"machine.db-wal", "machine.db-journal"}) {
        const std::string journal = (settings / name).string();
        for (int run = 0; run < 5; ++run) {
            SCOPED_TRACE(journal + ", run " + std::to_string(run));
            for (const char* file : {"machine.db-wal", "machine.db-shm", "machine.db-journal"})
                fs::remove(settings / file);
            fs::copy_file(kept, log);
            ASSERT_EQ(::chown(log.c_str(), kUser, kUser), 0);
            auto racer = Racer::planting(
                settings, IN_OPEN,
                [](std::uint32_t, const std::string& opened) { return opened == "machine.db"; }, name,
                m_outside / "private.txt");
            ASSERT_TRUE(racer) << "the user's process could not watch " << settings;
            for (const std::string& text :
                 runAction(RegGrantAccessToAllUsers, {{"CustomActionData", "SOFTWARE\\Tessaly\\Ravloc"}})) {
                EXPECT_EQ(text.find("The handle is invalid"), std::string::npos) << text;
                if (text.find(journal) != std::string::npos) {
                    EXPECT_NE(text.find(journal + ": it is a symbolic link"), std::string::npos) << text;
                }
            }
        }
    }
    const auto after = outsideHome();
    EXPECT_TRUE(after == before) << "Outside the home:\n" << differences(before, after);
}

// This process's further groups.
std::vector<gid_t> heldGroups() {
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
    return groups;
}

// The ids and groups of this process, groups in order: "uid,uid,uid gid,gid,gid g1 g2 ...".
std::string identity() {
    uid_t ids[3];
    gid_t groupIds[3];
    ::getresuid(&ids[0], &ids[1], &ids[2]);
    ::getresgid(&groupIds[0], &groupIds[1], &groupIds[2]);
    std::vector<gid_t> groups = heldGroups();
    std::sort(groups.begin(), groups.end());
    std::string text = std::to_string(ids[0]) + "," + std::to_string(ids[1]) + "," + std::to_string(ids[2]) +
                       " " + std::to_string(groupIds[0]) + "," + std::to_string(groupIds[1]) + "," +
                       std::to_string(groupIds[2]);
    for (const gid_t group : groups) text += " " + std::to_string(group);
    return text;
}

// Root's groups for this process while it lives, as a shell of root's has them; the groups it
// had before after.
class RootsGroups {
public:
    RootsGroups() : m_saved(heldGroups()), m_taken(withRootsGroup()) {}
    ~RootsGroups() { ::setgroups(m_saved.size(), m_saved.data()); }
    bool taken() const { return m_taken; }

private:
    std::vector<gid_t> m_saved;
    bool m_taken = false;
};

// The work for the user runs with the user's ids and exactly the user's groups: none of root's,
// though root's shell had group 0. A change of groups that did not take is refused before the
// work runs.
TEST_F(OtherHome, TheWorkForTheUserHoldsTheUsersGroupsAlone) {
    // What the work reports reaches this installation, not one an earlier test left behind.
    plat::msi::Context context(plat::msi::rootTarget(m_home.string()));
    SetInstallHandle(&context);
    const std::unique_ptr<void, void (*)(void*)> forget(&context, [](void*) { SetInstallHandle(nullptr); });
    const RootsGroups rootsGroups;
    ASSERT_TRUE(rootsGroups.taken());
    const auto found = OtherOwner(m_home.string());
    ASSERT_TRUE(found);
    std::vector<gid_t> listed = found->groups;
    ASSERT_EQ(std::count(listed.begin(), listed.end(), 0u), 0) << "the user is in root's group";
    std::sort(listed.begin(), listed.end());
    std::string databaseGroups;
    for (const gid_t group : listed) databaseGroups += " " + std::to_string(group);
    const std::string user = std::to_string(kUser);
    const FolderOwner several{m_home.string(), kUser, kUser, {4343, kUser, 4242}};
    const struct {
        FolderOwner owner;
        std::string groups;  // as identity() writes them
    } cases[] = {
        {*found, databaseGroups},
        {several, " 4242 4343 " + user},
    };
    for (const auto& c : cases) {
        const std::string gid = std::to_string(c.owner.gid);
        const std::string expected =
            user + "," + user + "," + user + " " + gid + "," + gid + "," + gid + c.groups;
        std::string answer;
        const auto result = RunAs(
            c.owner,
            [](std::string& text) {
                text = identity();
                return 0u;
            },
            &answer);
        EXPECT_EQ(result, std::optional<std::uint32_t>(0u));
        EXPECT_EQ(answer, expected);
    }

    g_groupsChangeIgnored = true;
    std::string answer;
    const auto result = RunAs(
        several,
        [](std::string& text) {
            text = "the work ran";
            return 0u;
        },
        &answer);
    g_groupsChangeIgnored = false;
    EXPECT_FALSE(result);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(context.failures(),
              std::vector<std::string>{"Could not act as the owner (user " + user + ") of " +
                                       m_home.string() + ": " + ErrnoText(EPERM) + "; nothing is changed"});
}

const Properties kAssociate = {{"CustomActionData", "abc?Quillan.Document?1?Remove="}};
const Properties kDissociate = {{"CustomActionData", "abc?Quillan.Document?1?Remove=ALL"}};
const Properties kTask = {{"BackupParams", "Nightly?/opt/tools/backup?2024-01-01T02:00:00?Remove="}};
const Properties kTaskRemoval = {
    {"BackupParams", "Nightly?/opt/tools/backup?2024-01-01T02:00:00?Remove=ALL"}};

// Associations and tasks are made and taken away in turn, so that every run writes (and the
// MIME database is brought up to date every time). With the counts of raced runs below, the action
// without its safeguard (as root, by path) changed something outside in nearly every test on a
// busy machine, most often within a few runs.
INSTANTIATE_TEST_SUITE_P(
    Actions, OtherHomeRace,
    ::testing::Values(
        Race{"AssociationWithTheConfigFolderSwapped", InstallFileAssociation, {kAssociate}, ".config", 45},
        // The config folder's link leads to a folder of root's group that only root's groups may
        // write: the association as the user, with a group of root's kept, would write there.
        Race{"AssociationWithTheConfigFolderSwappedForOneOfRootsGroup",
             InstallFileAssociation,
             {kAssociate},
             ".config",
             45,
             0770},
        Race{"AssociationWithTheMimeFolderSwapped",
             InstallFileAssociation,
             {kAssociate, kDissociate},
             ".local/share/mime",
             40},
        Race{"AssociationWithALinkPlantedAtTheUpdatersName",
             InstallFileAssociation,
             {kAssociate, kDissociate},
             nullptr,
             3},
        Race{"SendToWithTheApplicationsFolderSwapped", InstallSendTo, {{}}, ".local/share/applications", 60},
        Race{"TaskWithTheUnitFolderSwapped",
             TZScheduleTask,
             {kTask, kTaskRemoval},
             ".config/systemd/user",
             20},
        Race{"SettingsGrantWithTheSettingsFolderSwapped",
             RegGrantAccessToAllUsers,
             {{{"CustomActionData", "SOFTWARE\\Tessaly\\Ravloc"}}},
             ".local/share/tessaly",
             20},
        Race{"FolderGrantWithAFolderOnTheWaySwapped",
             DirGrantAccessToAllUsers,
             {{{"CustomActionData", "{home}/g/sub"}}},
             "g",
             50},
        // The grant reads the users' group from the machine settings.
        Race{"FolderGrantWithTheSettingsFolderSwapped",
             DirGrantAccessToAllUsers,
             {{{"CustomActionData", "{home}/g/sub"}}},
             ".local/share/tessaly",
             20},
        Race{"MigrationWithTheDestinationsParentSwapped",
             MigrateGlobalSettings,
             {{{"CustomActionData", "{home}/m/new"}}},
             "m",
             50}),
    [](const ::testing::TestParamInfo<Race>& info) { return std::string(info.param.name); });

}  // namespace
