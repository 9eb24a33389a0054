// The real program against a loopback server: at start-up it asks for the
// latest version, and the main menu sends the runs whose upload is still owed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "game/highscore.h"
#include "game/loopback_server.h"
#include "support/test_support.h"

namespace vorrak::testing {
namespace {

namespace fs = std::filesystem;

// Starts the program in `folder` with no display; its output goes to "output.txt".
pid_t startGame(fs::path const& folder, std::string const& lockEnv) {
    pid_t const pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        int const out = ::open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        putenv(const_cast<char*>(lockEnv.c_str()));
        std::string path = (folder / "vorrak").string();
        char* argv[] = {path.data(), nullptr};
        execv(path.c_str(), argv);
        _exit(127);
    }
    return pid;
}

// The first of the texts to appear in the file, or none when none did within
// the limit (a guard against a hang only).
std::optional<std::string> waitForFirstOf(fs::path const& file, std::vector<std::string> const& texts,
                                          std::chrono::seconds limit = serverWaitLimit) {
    std::optional<std::string> found;
    holdsWithin(
        [&] {
            std::error_code error;
            if (!fs::exists(file, error)) return false;
            std::string const content = readFile(file);
            for (auto const& text : texts)
                if (content.find(text) != std::string::npos) found = text;
            return found.has_value();
        },
        limit);
    return found;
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

}  // namespace

TEST(OnlineGame, StartUpAsksForTheVersionAndTheMenuSendsOwedRuns) {
    LoopbackServer server;
    server.answerVersion(200, "2.0.0\n");
    TempDir home, locks;
    fs::create_directories(home / "graphics");
    fs::create_directories(home / "languages");
    fs::copy_file(VORRAK_EXECUTABLE, home / "vorrak");
    writeFile(home / "server.ini", "[SERVER_HOST]: 127.0.0.1\n[SERVER_PORT]: " + std::to_string(server.getPort()) +
                                       "\n[HIGHSCORE_KEY]: " + testKey + "\n[DOWNLOAD_URL]: https://example.org/\n");
    vorrak::QuestLog owed;
    owed.setName("Owed");
    owed.setUploadPending(true);
    vorrak::QuestLog sent;
    sent.setName("Sent");
    fs::create_directories(home / "saves");
    vorrak::highscore::saveHighscores({sent, owed}, home / "saves" / "index.data");

    pid_t const pid = startGame(home.path(), "XDG_RUNTIME_DIR=" + locks.path().string());
    // The owed run is sent, or its upload fails: either ends the wait at once.
    auto const upload = waitForFirstOf(home / "log.txt", {"Submitted highscore to the leaderboards!",
                                                          "Failed to upload highscore"});
    EXPECT_EQ(upload.value_or("no word of the upload within " + std::to_string(serverWaitLimit.count()) + " s"),
              "Submitted highscore to the leaderboards!")
        << readFile(home / "log.txt");
    kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(pid), 0) << readFile(home / "output.txt");

    std::string const log = readFile(home / "log.txt");
    EXPECT_NE(log.find("INFO: New version of Vorrak found! (2.0.0)"), std::string::npos) << log;
    EXPECT_NE(log.find("INFO: Exited cleanly"), std::string::npos) << log;
    EXPECT_EQ(log.find(testKey), std::string::npos);

    auto const requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/latest_version.txt");
    EXPECT_EQ(requests[1].path, "/submitHighscore");
    // The owed run is no longer owed; both runs are still listed, in their order.
    auto const list = vorrak::highscore::loadHighscores(home / "saves" / "index.data");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].getName(), "Sent");
    EXPECT_EQ(list[1].getName(), "Owed");
    EXPECT_FALSE(list[1].isUploadPending());
}

}  // namespace vorrak::testing
