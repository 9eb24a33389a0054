// The local highscore list "saves/index.data": the ten best finished runs, best
// first, which is also the queue of uploads still owed to the leaderboard.
//
// File: the format version 2 (one byte), the entry count (16 bits), then the
// run records one after another. A list with no entries is the three bytes
// 02 00 00.
//
// Locks: `listMutex` is held by whoever loads, changes and stores the list, so
// two stores never lose each other's entries. The game thread may take it under
// the frame lock (the end of a run); while it is held, only the record writer's
// lock is taken (a load waits for a queued write of the file), and nothing is
// sent. `retryMutex` keeps the leaderboard jobs apart: a retry takes it with a
// try-lock only, so a retry started while another runs does nothing; it is held
// while sending, never by the game thread. Order: frame lock or retryMutex,
// then listMutex, then the record writer's lock.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/quest_log.h"

namespace vorrak::highscore {

inline constexpr uint8_t formatVersion = 2;
// The most entries a list written by the game holds.
inline constexpr size_t maxEntries = 10;

// "saves" / "index.data" under the working directory.
std::filesystem::path defaultPath();

// The list of "saves/index.data" (or of `path`). No file gives an empty list
// silently; another format version gives a warning and an empty list. A damaged
// entry, or one cut off by the end of the file, ends the list with a warning:
// the entries before it are kept.
std::vector<QuestLog> loadHighscores();
std::vector<QuestLog> loadHighscores(std::filesystem::path const& path);
// Reads a list from a stream already open (the loader's body; the fuzz target uses it).
std::vector<QuestLog> readHighscores(FileInputStream& stream);

// Writes the whole list through the record writer (crash-safe, off the calling
// thread). The folder "saves" is not created here.
void saveHighscores(std::vector<QuestLog> const& list);
void saveHighscores(std::vector<QuestLog> const& list, std::filesystem::path const& path);
// The list's bytes as saveHighscores writes them.
std::string highscoreBytes(std::vector<QuestLog> const& list);

// Enters a run: under the list lock, loads the list, adds the run, sorts best
// first, keeps the ten best and stores the list.
void addToHighscores(QuestLog const& run, std::filesystem::path const& path);

// The list lock (see above) and the retry jobs' try-lock.
extern std::mutex listMutex;
extern std::mutex retryMutex;

// Sends one run; true when the server accepted it.
using Submit = std::function<bool(QuestLog const&)>;

// The retry job's body. Returns at once (false) when another retry holds
// retryMutex. Otherwise sends every pending entry in list order, stopping early
// when `stop` becomes true, and clears the flag of the runs the server accepted
// in the list as it is then (a run entered meanwhile is kept); the file is
// rewritten only when something was accepted. No lock is held while sending.
bool runRetryJob(std::filesystem::path const& path, Submit const& submit, std::atomic<bool> const& stop);

// The upload of a run that has just ended and is already in the list (pending):
// under retryMutex (waiting for a retry that runs), sends it unless a retry has
// sent it meanwhile, and clears its flag when the server accepts it. Returns
// whether the run was accepted (or already sent).
bool runFinishedRunUpload(std::filesystem::path const& path, QuestLog const& run, Submit const& submit);

// The threads that talk to the leaderboard; the engine owns one. Each job runs
// on a thread of its own (never on the game thread, nor on the file-writing
// pool, which it would hold up for a network time-out); the destructor asks
// them to stop between entries and joins them.
class SubmissionRetry {
public:
    SubmissionRetry() = default;
    ~SubmissionRetry();
    SubmissionRetry(SubmissionRetry const&) = delete;
    SubmissionRetry& operator=(SubmissionRetry const&) = delete;

    // Starts a retry job and returns at once.
    void start(std::filesystem::path const& path, Submit submit);
    // Starts the upload of a finished run (runFinishedRunUpload) and returns at once.
    void startUpload(std::filesystem::path const& path, QuestLog run, Submit submit);
    // Asks every running job to stop and joins them. An upload in progress that
    // watches stopFlag ends at once; its run stays pending.
    void stopAndJoin();
    // True once stopAndJoin was asked: the uploads of the jobs watch it.
    std::atomic<bool> const& stopFlag() const { return stopping; }

private:
    void launch(std::function<void()> job);

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void reapFinished();

    std::mutex workersMutex;  // leaf: the worker list
    std::vector<Worker> workers;
    std::atomic<bool> stopping{false};
};

// The end of a run, for the death and victory screens: enters the run in the
// list at once (so the highscore screen shows it), marked pending when it is to
// be uploaded, and leaves the upload to the engine's leaderboard threads, which
// clear the mark when the server accepts it. Nothing here waits for the network.
void recordFinishedRun(QuestLog run, bool upload);

// Starts the retry of every failed upload of "saves/index.data" on the engine's
// retry threads; does nothing without an engine. The main menu calls it each
// time it is built.
void retryFailedSubmissions();

}  // namespace vorrak::highscore
