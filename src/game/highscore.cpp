/*
 * Keeps the stored list of finished runs and settles the uploads it still owes. The file is the
 * shared state: addToHighscores and clearPending each load it, edit it and store it whole under
 * listMutex, and no copy is kept between calls. A finished run is stored with its pending mark
 * first and sent afterwards, so a failed or stopped upload leaves the mark for a later retry. The
 * upload jobs send without listMutex and then clear marks in a freshly loaded list.
 * SubmissionRetry runs each job on its own thread and joins it.
 */
#include "game/highscore.h"

#include <algorithm>
#include <set>

#include <SDL_thread.h>

#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/log.h"
#include "game/highscore_upload.h"

namespace vorrak::highscore {

std::mutex listMutex;
std::mutex retryMutex;

std::filesystem::path defaultPath() { return std::filesystem::path("saves") / "index.data"; }

std::vector<QuestLog> loadHighscores() { return loadHighscores(defaultPath()); }

std::vector<QuestLog> loadHighscores(std::filesystem::path const& path) {
    auto stream = FileInputStream::open(path);
    if (!stream) return {};
    return readHighscores(*stream);
}

std::vector<QuestLog> readHighscores(FileInputStream& stream) {
    if (stream.readU8() != formatVersion) {
        writeLog(LogLevel::WARNING, "Unable to load highscore (version mismatch)");
        return {};
    }
    uint16_t const count = stream.readU16();
    std::vector<QuestLog> list;
    // Every entry takes at least the fixed part of a record: never reserve for
    // more entries than the bytes left can hold.
    if (auto left = stream.bytesLeft()) {
        // When the stream cannot tell how much is left, nothing is reserved and the vector grows
        // as records are read.
        list.reserve(std::min<uint64_t>(count, *left / QuestLog::fixedRecordSize));
    }
    for (size_t i = 0; i < count; ++i) {
        try {
            list.push_back(QuestLog::read(stream));
        } catch (serialization::CorruptFileError const& error) {
            writeLogf(LogLevel::WARNING, "Unable to load highscore entry {} of {} ({})", i + 1, count,
                      logExcerpt(error.what(), logPathLimit));
            // Records follow one another directly, so after a failed read the start of the next
            // one is unknown.
            break;
        }
    }
    return list;
}

std::string highscoreBytes(std::vector<QuestLog> const& list) {
    serialization::FileOutputStream stream("");
    // The count field has 16 bits: a list of 70000 entries is written as its first 65535. The loop
    // uses the same clamped number, so count and records agree.
    size_t const count = std::min<size_t>(list.size(), 0xFFFF);
    stream.writeU8(formatVersion);
    stream.writeU16(static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) stream.writeSerializable(list[i]);
    stream.discard();
    return std::string(stream.bytes());
}

void saveHighscores(std::vector<QuestLog> const& list) { saveHighscores(list, defaultPath()); }

// Takes no lock itself: addToHighscores and clearPending call it with listMutex held, and a
// std::mutex must not be locked twice by one thread.
void saveHighscores(std::vector<QuestLog> const& list, std::filesystem::path const& path) {
    auto stream = serialization::FileOutputStream::create(path);
    std::string const bytes = highscoreBytes(list);
    stream->writeBytes(bytes.data(), bytes.size());
}

void addToHighscores(QuestLog const& run, std::filesystem::path const& path) {
    std::lock_guard lock(listMutex);
    std::vector<QuestLog> list = loadHighscores(path);
    list.push_back(run);
    // Equal scores keep the order they had: the older run stays ahead.
    std::stable_sort(list.begin(), list.end(),
                     [](QuestLog const& a, QuestLog const& b) { return a.computeScore() > b.computeScore(); });
    // Cut after the sort, so the lowest score goes. That can be the new run itself, even when it
    // only ties with the tenth.
    if (list.size() > maxEntries) list.resize(maxEntries);
    saveHighscores(list, path);
}

namespace {
// Clears the pending mark of the runs `accepted` names in the list as it is now.
void clearPending(std::filesystem::path const& path, std::vector<UUID> const& accepted) {
    std::lock_guard lock(listMutex);
    std::vector<QuestLog> list = loadHighscores(path);
    bool changed = false;
    for (QuestLog& entry : list) {
        // Matched by UUID because places in the list may have shifted; an accepted run that has
        // dropped off the list is simply not found.
        if (entry.isUploadPending() &&
            std::find(accepted.begin(), accepted.end(), entry.getUUID()) != accepted.end()) {
            entry.setUploadPending(false);
            changed = true;
        }
    }
    if (changed) saveHighscores(list, path);
}
}  // namespace

bool runRetryJob(std::filesystem::path const& path, Submit const& submit, std::atomic<bool> const& stop) {
    std::unique_lock retry(retryMutex, std::try_to_lock);
    if (!retry.owns_lock()) return false;

    std::vector<QuestLog> pending;
    {
        std::lock_guard lock(listMutex);
        // Moving entries out is fine because the loaded list is a temporary that lives only for
        // this loop.
        for (QuestLog& entry : loadHighscores(path)) {
            if (entry.isUploadPending()) pending.push_back(std::move(entry));
        }
    }
    std::vector<UUID> accepted;
    for (QuestLog const& entry : pending) {
        // Leaves the loop, not the function: runs accepted before the stop still get their marks
        // cleared below.
        if (stop.load()) break;
        if (submit(entry)) accepted.push_back(entry.getUUID());
    }
    // The list may have changed while the uploads ran (a run ended meanwhile):
    // the flags are cleared in the list as it is now.
    if (!accepted.empty()) clearPending(path, accepted);
    return true;
}

bool runFinishedRunUpload(std::filesystem::path const& path, QuestLog const& run, Submit const& submit) {
    std::lock_guard retry(retryMutex);
    {
        // A retry that ran meanwhile may have sent it already.
        std::lock_guard lock(listMutex);
        for (QuestLog const& entry : loadHighscores(path)) {
            // Only a listed entry without its mark counts as sent. A run that was cut from the
            // list is not found here and is still submitted.
            if (entry.getUUID() == run.getUUID() && !entry.isUploadPending()) return true;
        }
    }
    if (!submit(run)) return false;
    clearPending(path, {run.getUUID()});
    return true;
}

SubmissionRetry::~SubmissionRetry() { stopAndJoin(); }

void SubmissionRetry::reapFinished() {
    // Needs workersMutex held. Running workers move to the front: of done, running, done, the last
    // two places are joined and erased.
    auto finished = std::partition(workers.begin(), workers.end(), [](Worker const& w) { return !w.done->load(); });
    for (auto it = finished; it != workers.end(); ++it) it->thread.join();
    workers.erase(finished, workers.end());
}

void SubmissionRetry::launch(std::function<void()> job) {
    std::lock_guard lock(workersMutex);
    // stopAndJoin sets the flag before it takes workersMutex, so a launch either sees the flag
    // here or has its worker in the list before the swap.
    if (stopping.load()) return;
    reapFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([job = std::move(job), done] {
        job();
        // Reading a missing list sets SDL's error text, which SDL keeps per
        // thread; a thread SDL did not start must free it itself.
        SDL_TLSCleanup();
        // Set as the job's last step, so the join in reapFinished has next to nothing to wait for.
        done->store(true);
    });
    workers.push_back({std::move(thread), std::move(done)});
}

void SubmissionRetry::start(std::filesystem::path const& path, Submit submit) {
    // Capturing `this` for the stop flag relies on the destructor joining the threads before the
    // members go.
    launch([this, path, submit = std::move(submit)] { runRetryJob(path, submit, stopping); });
}

void SubmissionRetry::startUpload(std::filesystem::path const& path, QuestLog run, Submit submit) {
    launch([path, run = std::move(run), submit = std::move(submit)] { runFinishedRunUpload(path, run, submit); });
}

void SubmissionRetry::stopAndJoin() {
    stopping.store(true);
    std::vector<Worker> joining;
    {
        std::lock_guard lock(workersMutex);
        joining.swap(workers);
    }
    for (Worker& worker : joining) joinUnlocked(worker.thread);
}

void recordFinishedRun(QuestLog run, bool upload) {
    run.setUploadPending(upload);
    addToHighscores(run, defaultPath());
    if (upload && gameEngine) {
        gameEngine->highscoreRetry.startUpload(
            defaultPath(), std::move(run),
            [stop = &gameEngine->highscoreRetry.stopFlag()](QuestLog const& sent) { return submitHighscore(sent, stop); });
    }
}

void retryFailedSubmissions() {
    if (!gameEngine) return;
    gameEngine->highscoreRetry.start(defaultPath(), [stop = &gameEngine->highscoreRetry.stopFlag()](QuestLog const& run) {
        return submitHighscore(run, stop);
    });
}

}  // namespace vorrak::highscore
