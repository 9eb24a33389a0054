// Small helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/random.h"

namespace vorrak::testing {

// A fresh folder under the system temp folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::filesystem::path const& path() const { return root; }
    std::filesystem::path operator/(std::string const& name) const { return root / name; }

private:
    std::filesystem::path root;
};

// Collects every log line while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> lines() const;
    // Lines of the given level only.
    std::vector<std::string> texts(LogLevel level) const;
    bool contains(LogLevel level, std::string const& text) const;

private:
    mutable std::mutex mutex;
    std::vector<Line> captured;
};

// Writes a file, creating its folders.
void writeFile(std::filesystem::path const& path, std::string const& bytes);
std::string readFile(std::filesystem::path const& path);

// Runs a program with arguments in a folder and returns its exit code; its
// standard output and error land in `output` when given. The child gets no
// display, so no message box can ever wait for a click.
struct ProcessResult {
    int exitCode = -1;
    std::string output;
};
ProcessResult runProcess(std::filesystem::path const& program, std::vector<std::string> const& args,
                         std::filesystem::path const& workingDir,
                         std::vector<std::string> const& extraEnv = {}, int timeoutSeconds = 60);

// Runs `body` with no file handle left to open (the soft limit lowered to the
// lowest free descriptor), so opening a file or a folder fails however the
// tests are run; the limit is put back on the way out. False when the limit
// could not be read or lowered (then `body` did not run).
bool withNoFreeFileHandle(std::function<void()> const& body);

// Builds again every table that holds a picture (the attributes' and traits'
// icons, the spells', tiles', items' and monsters' pictures). A test that frees
// the engine's pictures calls it, so that no later test reads a freed one.
void buildPictureTables();

// A seed whose first roll of 1 to 100 is the one given: for a rule whose first
// draw is such a roll, to put it at either side of its bound.
inline uint64_t seedWhoseFirstRollIs(int roll) {
    for (uint64_t seed = 0;; ++seed) {
        globalRandom.seed(seed);
        if (globalRandom.uniformInt(1, 100) == roll) return seed;
    }
}

}  // namespace vorrak::testing
