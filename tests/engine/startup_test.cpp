// Start-up and shutdown of the real program, each run in its own folder with its
// own lock folder, ended the way a desktop ends it (SIGTERM, which SDL turns into
// a quit request).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "platform/single_instance.h"
#include "support/test_support.h"

namespace vorrak::testing {
namespace {

namespace fs = std::filesystem;

// A folder that holds the program's asset folders (empty ones do).
void addAssetFolders(fs::path const& folder) {
    fs::create_directories(folder / "graphics");
    fs::create_directories(folder / "languages");
}

std::string lockEnv(TempDir const& dir) { return "XDG_RUNTIME_DIR=" + dir.path().string(); }

// Starts the program in the background; its output goes to "output.txt" in `workingDir`.
pid_t startGame(fs::path const& program, fs::path const& workingDir, std::string const& env) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workingDir.c_str()) != 0) _exit(127);
        int out = ::open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        putenv(const_cast<char*>(env.c_str()));
        std::string path = program.string();
        char* argv[] = {path.data(), nullptr};
        execv(path.c_str(), argv);
        _exit(127);
    }
    return pid;
}

bool waitForText(fs::path const& file, std::string const& text, std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (fs::exists(file, error) && readFile(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int waitForExit(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto const deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A copy of the program in `folder`, so that its own folder is one the test controls.
fs::path copyProgramTo(fs::path const& folder) {
    fs::path const copy = folder / "vorrak";
    fs::copy_file(VORRAK_EXECUTABLE, copy, fs::copy_options::overwrite_existing);
    return copy;
}

TEST(Startup, StartedElsewhereItMovesToItsOwnFolderAndExitsCleanly) {
    TempDir home, elsewhere, locks;
    addAssetFolders(home.path());
    fs::path const program = copyProgramTo(home.path());

    pid_t const pid = startGame(program, elsewhere.path(), lockEnv(locks));
    ASSERT_TRUE(waitForText(home / "log.txt", "Successfully initialized Vorrak game engine 1.9.1..."))
        << readFile(elsewhere / "output.txt");
    // Ended from the running menu: its first frame draws the maze behind the
    // buttons, whose pictures this folder lacks, and says so.
    ASSERT_TRUE(waitForText(home / "log.txt", "background/dirtfloor.png! (Couldn't open"))
        << readFile(elsewhere / "output.txt");
    kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(pid), 0) << readFile(elsewhere / "output.txt");

    std::string const log = readFile(home / "log.txt");
    for (char const* line : {"INFO: Game Version 1.9.1\n", "INFO: Cleaning up loaded resources...\n",
                             "INFO: SDL shutdown complete...\n", "INFO: Exited cleanly\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    EXPECT_TRUE(fs::exists(home / "setup.ini"));
    EXPECT_FALSE(fs::exists(elsewhere / "log.txt"));
}

TEST(Startup, MissingAssetsEndWithCodeOneAndSayWhere) {
    for (bool withGraphics : {false, true}) {
        TempDir home, locks;
        if (withGraphics) fs::create_directories(home / "graphics");
        fs::path const program = copyProgramTo(home.path());
        ProcessResult const result = runProcess(program, {}, home.path(), {lockEnv(locks)});
        EXPECT_EQ(result.exitCode, 1) << result.output;
        std::string const log = readFile(home / "log.txt");
        EXPECT_NE(log.find("ERROR: Vorrak needs to be run in the same directory as the game assets are located.\n"
                           "(Current dir: " +
                           home.path().string() + ")\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("INFO: Game Version 1.9.1\n"), std::string::npos);
    }
}

TEST(Startup, SecondCopyIsRefusedWithCodeZero) {
    TempDir home, locks;
    addAssetFolders(home.path());
    // This test process plays the first copy.
    ASSERT_TRUE(vorrak::platform::acquireSingleInstance(locks / ("vorrak-" + std::to_string(getuid()) + ".lock")));
    ProcessResult const result = runProcess(VORRAK_EXECUTABLE, {}, home.path(), {lockEnv(locks)});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string const log = readFile(home / "log.txt");
    EXPECT_NE(log.find("==Started new log "), std::string::npos);
    EXPECT_EQ(log.find("Game Version"), std::string::npos) << log;
}

TEST(Startup, NoWindowMeansCodeOne) {
    TempDir home, locks;
    addAssetFolders(home.path());
    std::string const env = lockEnv(locks);
    ProcessResult const result =
        runProcess(VORRAK_EXECUTABLE, {}, home.path(), {env, "SDL_VIDEODRIVER=no_such_driver"});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    std::string const log = readFile(home / "log.txt");
    EXPECT_NE(log.find("ERROR: Unable to initialize SDL: "), std::string::npos) << log;
    EXPECT_EQ(log.find("Exited cleanly"), std::string::npos);
}

// The update check runs at start-up only when the player leaves it on (with
// no server configured it ends at once, before the window is tried).
TEST(Startup, TheUpdateCheckFollowsItsPreference) {
    for (bool const check : {true, false}) {
        SCOPED_TRACE(check);
        TempDir home, locks;
        addAssetFolders(home.path());
        writeFile(home / "setup.ini", fmt::format("[CHECK_FOR_UPDATES]: {}\n", int(check)));
        ProcessResult const result =
            runProcess(VORRAK_EXECUTABLE, {}, home.path(), {lockEnv(locks), "SDL_VIDEODRIVER=no_such_driver"});
        EXPECT_EQ(result.exitCode, 1) << result.output;
        std::string const log = readFile(home / "log.txt");
        EXPECT_EQ(log.find("INFO: Checking for updates...\n") != std::string::npos, check) << log;
        EXPECT_EQ(log.find("Failed to check for updates (no server configured)") != std::string::npos, check) << log;
    }
}

}  // namespace
}  // namespace vorrak::testing
