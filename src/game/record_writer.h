// The one writer of the player's files: committed output streams, pictures
// stored as PNG (screenshots, save thumbnails) and save-folder removals queue here and run one at a time on a thread pool, in queue order.
//
// - A write of a path that is queued but not started is replaced by a newer
//   write of the same path: only the newest content reaches the disk, and at
//   most one buffer per path waits in memory.
// - Files are replaced crash-safely (vorrak::platform::writeFileAtomically).
// - `fileMutex` guards the queue only; it is never held while the disk is
//   touched, so a commit on the game thread never waits for the disk.
// - A folder removal runs behind every write queued before it, and no write
//   inside the folder is queued after it, so a late save cannot bring back a
//   finished game's folder.
// - A read of a path (FileInputStream::open) waits until the writes queued for
//   it have finished. Never open a record file from a job of the writer's own
//   pool: with one worker that job would wait for a write queued behind it.
//
// Lock order: `fileMutex` may be held while the pool's queue lock is taken
// (enqueue), never the reverse.
#pragma once

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "game/serialization.h"

namespace vorrak {
class ThreadPool;
}

namespace vorrak::serialization {

class RecordWriter {
public:
    // Runs its jobs on `pool`, which must outlive the writer and keep running
    // until the writer is destroyed.
    explicit RecordWriter(ThreadPool& pool);
    // Waits until every queued job has run; uninstalls itself if active.
    ~RecordWriter();

    RecordWriter(RecordWriter const&) = delete;
    RecordWriter& operator=(RecordWriter const&) = delete;

    // Queues a crash-safe replacement of `path` by `bytes`, with the bytes of
    // kept records put in at their pieces' offsets (the pieces hold them until
    // the write has read them or a newer write replaced it).
    void write(std::filesystem::path const& path, std::string bytes, std::vector<KeptPiece> pieces = {});
    // Fills a job's bytes when its turn comes; false when it could not (it has
    // logged why), and then nothing is written.
    using Producer = std::function<bool(std::string& bytes)>;
    // Queues a write whose bytes are made on the writer's thread when its turn
    // comes (a picture encoded as PNG): the work stays off the game and drawing
    // threads and the file still lands in queue order. A newer write of the same
    // path replaces it like any write; the producer is then dropped uncalled.
    void write(std::filesystem::path const& path, Producer produce);
    // Queues the removal of `folder` and everything in it. From then on no
    // write of a path inside it is queued: such a write is dropped.
    void removeFolder(std::filesystem::path const& folder);
    // Blocks until no job for `path` (its write, or the removal of a folder
    // holding it) is queued or running.
    void waitForPath(std::filesystem::path const& path);
    // Blocks until the queue is empty and nothing runs.
    void waitUntilIdle();
    // The bytes of every file this writer has put in place so far: each
    // write's whole content, counted once its replacement succeeded (a failed
    // or replaced write adds nothing).
    uint64_t getWrittenBytes() const { return writtenBytes.load(); }

    // A buffer for the next record, keeping the memory of one that was written
    // before: a save of the same size then grows no memory on the game thread.
    // It still holds that record's bytes, as room for the next one to write
    // over (std::string would clear any room it adds, and a save would clear
    // megabytes only to write them again). Each written or replaced buffer
    // comes back here.
    std::string takeBuffer();

    // The writer that committed output streams use: the engine installs the one
    // on its pool, tests their own. With none installed a stream writes its file
    // on the committing thread.
    static RecordWriter* getActive();
    static void setActive(RecordWriter* writer);

private:
    struct Job {
        enum class Kind { WRITE, REMOVE_FOLDER } kind;
        std::filesystem::path path;
        std::string bytes;
        Producer produce;  // empty for a write of ready bytes
        std::vector<KeptPiece> pieces;
    };

    static std::filesystem::path key(std::filesystem::path const& path);
    static bool touches(Job const& job, std::filesystem::path const& path);
    void queueWriteLocked(std::filesystem::path target, std::string bytes, Producer produce,
                          std::vector<KeptPiece> pieces);
    void scheduleLocked();
    void drain();
    // The bytes it put on disk: 0 for a removal or a failed write.
    static uint64_t perform(Job& job);
    void keepLocked(std::string&& buffer);

    ThreadPool& pool;
    std::mutex fileMutex;
    std::condition_variable changed;
    std::deque<Job> queue;
    std::optional<Job> running;  // the job being carried out, its bytes already moved out
    bool draining = false;
    std::string spare;  // the largest buffer given back, for the next record
    std::vector<std::filesystem::path> removedFolders;  // every folder whose removal was queued
    std::atomic<uint64_t> writtenBytes{0};

    static std::atomic<RecordWriter*> active;
};

}  // namespace vorrak::serialization
