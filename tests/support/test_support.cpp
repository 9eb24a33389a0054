/*
 * Gives test programs scratch folders, captured log lines, whole-file reads and writes, child
 * processes under a time limit and a way to run code without free file descriptors. The folder,
 * the log observer and the descriptor limit are each undone by a destructor, so a test that
 * returns early still cleans up. A child process reports back through one pipe and its wait
 * status, which end up in a ProcessResult.
 */
#include "support/test_support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/trait_table.h"
#include "items/item_kinds.h"
#include "platform/message_box.h"
#include "world/tile_kind.h"

namespace vorrak::testing {

namespace {
// No test may ever wait on a modal box.
struct DisableBoxes {
    // Runs during static initialization, so it takes effect before main starts the tests.
    DisableBoxes() { platform::setMessageBoxesEnabled(false); }
} disableBoxes;
}  // namespace

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // The process id keeps parallel programs apart, and the loop draws another number if the name
    // is already taken.
    do {
        root = base / ("vorrak-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    } while (std::filesystem::exists(root));
    std::filesystem::create_directories(root);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Removing entries needs write permission on the folder, which a test may have taken away. The
    // error_code forms keep a failed cleanup from throwing out of the destructor.
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root, ec);
}

LogCapture::LogCapture() {
    // The observer holds this object's address, so the capture must stay in place while it is set.
    // The lock is needed because several threads may log at once.
    setLogObserver([this](LogLevel level, std::string const& text) {
        std::lock_guard lock(mutex);
        captured.push_back({level, text});
    });
}

// Sets an empty observer and does not put back one that an outer capture had set.
LogCapture::~LogCapture() { setLogObserver({}); }

std::vector<LogCapture::Line> LogCapture::lines() const {
    // Hands out a copy made under the lock, so callers can loop over it while other threads go on
    // logging.
    std::lock_guard lock(mutex);
    return captured;
}

std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto const& line : lines()) {
        if (line.level == level) out.push_back(line.text);
    }
    return out;
}

bool LogCapture::contains(LogLevel level, std::string const& text) const {
    auto all = texts(level);
    // Compares whole lines, so a part of a line does not match.
    return std::find(all.begin(), all.end(), text) != all.end();
}

void writeFile(std::filesystem::path const& path, std::string const& bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends such as \r\n exactly as the test gave them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    // A file that cannot be opened reads as an empty string.
    buffer << in.rdbuf();
    return buffer.str();
}

ProcessResult runProcess(std::filesystem::path const& program, std::vector<std::string> const& args,
                         std::filesystem::path const& workingDir, std::vector<std::string> const& extraEnv,
                         int timeoutSeconds) {
    ProcessResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    pid_t const parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // A test killed by its time limit takes the game it started with it,
        // instead of leaving it running with no one to stop it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent id shows that case.
        if (getppid() != parent) _exit(127);
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (chdir(workingDir.c_str()) != 0) _exit(127);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        // Comes after the driver settings, so an entry "NAME=value" can override them. putenv
        // keeps the pointer, and the strings live until execv.
        for (auto const& entry : extraEnv) putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        std::string programText = program.string();
        argv.push_back(programText.data());
        std::vector<std::string> copies = args;
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Runs after chdir, so a relative program path is resolved from workingDir.
        execv(programText.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and buffers copied from the
        // test program.
        _exit(127);
    }
    close(pipeFds[1]);
    // With blocking reads a silent child would hold the loop and the deadline would never be
    // checked.
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    char buffer[4096];
    for (;;) {
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(n));
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child. exitCode keeps its initial -1 on this path.
            waitpid(pid, &status, 0);
            result.output += "\n[killed after timeout]\n";
            close(pipeFds[0]);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Picks up what the child wrote between the last read and its exit.
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    // A signal death maps to 128 plus its number, so SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

bool withNoFreeFileHandle(std::function<void()> const& body) {
    rlimit saved{};
    if (getrlimit(RLIMIT_NOFILE, &saved) != 0) return false;
    // dup returns the lowest free number. With 0 to 5 open it gives 6, and a soft limit of 6 then
    // allows only numbers below 6, all of them in use.
    int const lowestFree = dup(0);
    if (lowestFree < 0) return false;
    close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFree);
    // Puts the limit back even when body throws.
    struct Restore {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &limit); }
    } const restore{saved};
    if (setrlimit(RLIMIT_NOFILE, &tight) != 0) return false;
    body();
    return true;
}

void buildPictureTables() {
    initializeAttributes();
    initializeTraits();
    vorrak::ability::SpellProfile::initializeSpells();
    TileKind::initializeTiles();
    initializeItems();
    vorrak::Creatures::initializeMonsters();
}

}  // namespace vorrak::testing
