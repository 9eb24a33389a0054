/*
 * Callers queue writes and folder removals under `fileMutex`, and a single pool task carries them
 * out in order with the lock released during disk work. Queueing a job starts that task if none is
 * pending; the task then takes jobs until the queue is empty. The job in hand stays visible in
 * `running`, so waiters on `changed` can tell whether a path is still busy. Used buffers return
 * through `spare` to the next caller of `takeBuffer`.
 */
#include "game/record_writer.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <system_error>

#include "engine/log.h"
#include "engine/thread_pool.h"
#include "platform/atomic_file.h"

namespace vorrak::serialization {

std::atomic<RecordWriter*> RecordWriter::active{nullptr};

RecordWriter::RecordWriter(ThreadPool& pool) : pool(pool) {}

RecordWriter::~RecordWriter() {
    RecordWriter* self = this;
    // Clears `active` only if it still points here, so a writer installed later stays. On failure
    // `self` is overwritten with that other writer.
    active.compare_exchange_strong(self, nullptr);
    // The pool task captured `this`, so it must finish before the members go.
    waitUntilIdle();
}

RecordWriter* RecordWriter::getActive() { return active.load(); }

void RecordWriter::setActive(RecordWriter* writer) { active.store(writer); }

// Makes spellings comparable: `saves/a/../b` and `saves/b` give the same key. Links are not
// resolved, and a path that cannot be made absolute is only normalized.
std::filesystem::path RecordWriter::key(std::filesystem::path const& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

bool RecordWriter::touches(Job const& job, std::filesystem::path const& path) {
    if (job.kind == Job::Kind::WRITE) return job.path == path;
    // A removal touches every path inside its folder.
    auto [folderEnd, pathIt] = std::mismatch(job.path.begin(), job.path.end(), path.begin(), path.end());
    // Compares whole components: folder `saves/a` touches `saves/a/x` and itself, but not
    // `saves/ab`. A trailing slash leaves an empty last component in the folder, which the second
    // test accepts.
    return folderEnd == job.path.end() || (std::next(folderEnd) == job.path.end() && folderEnd->empty());
}

void RecordWriter::write(std::filesystem::path const& path, std::string bytes, std::vector<KeptPiece> pieces) {
    std::filesystem::path target = key(path);
    std::lock_guard lock(fileMutex);
    queueWriteLocked(std::move(target), std::move(bytes), {}, std::move(pieces));
}

void RecordWriter::write(std::filesystem::path const& path, Producer produce) {
    std::filesystem::path target = key(path);
    std::lock_guard lock(fileMutex);
    queueWriteLocked(std::move(target), {}, std::move(produce), {});
}

void RecordWriter::queueWriteLocked(std::filesystem::path target, std::string bytes, Producer produce,
                                    std::vector<KeptPiece> pieces) {
    // A finished game's folder is gone for good: a late save or thumbnail of
    // it is dropped here rather than failing on the disk.
    for (std::filesystem::path const& folder : removedFolders) {
        if (touches(Job{Job::Kind::REMOVE_FOLDER, folder, {}, {}, {}}, target)) {
            keepLocked(std::move(bytes));
            return;
        }
    }
    // Walk back from the newest job: the not-started write of this path takes the
    // newer content, unless a removal of its folder lies between the two.
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        if (it->kind == Job::Kind::REMOVE_FOLDER && touches(*it, target)) break;
        if (it->kind == Job::Kind::WRITE && it->path == target) {
            // The swap keeps the old write's place in the queue and leaves its buffer in `bytes`
            // for reuse.
            std::swap(it->bytes, bytes);
            std::swap(it->produce, produce);
            std::swap(it->pieces, pieces);  // the replaced write's pieces let go of their records here
            keepLocked(std::move(bytes));
            return;
        }
    }
    queue.push_back(Job{Job::Kind::WRITE, std::move(target), std::move(bytes), std::move(produce), std::move(pieces)});
    scheduleLocked();
}

void RecordWriter::removeFolder(std::filesystem::path const& folder) {
    std::lock_guard lock(fileMutex);
    removedFolders.push_back(key(folder));
    queue.push_back(Job{Job::Kind::REMOVE_FOLDER, key(folder), {}, {}, {}});
    scheduleLocked();
}

void RecordWriter::scheduleLocked() {
    // A pending or running task rechecks the queue under this lock before it clears `draining`, so
    // the new job will be seen.
    if (draining) return;
    draining = true;
    pool.enqueue([this] { drain(); });
}

void RecordWriter::drain() {
    std::unique_lock lock(fileMutex);
    while (!queue.empty()) {
        running = std::move(queue.front());
        queue.pop_front();
        // Kind and path stay in `running` for `waitForPath`; the contents move to a local job that
        // can be used unlocked.
        Job job{running->kind, running->path, std::move(running->bytes), std::move(running->produce),
                std::move(running->pieces)};
        lock.unlock();
        writtenBytes += perform(job);
        job.pieces.clear();  // the kept records go back to their owners
        lock.lock();
        keepLocked(std::move(job.bytes));
        running.reset();
        changed.notify_all();
    }
    draining = false;
    // Notifying under the lock keeps a waiting destructor from destroying `changed` during the
    // call.
    changed.notify_all();
}

uint64_t RecordWriter::perform(Job& job) {
    if (job.kind == Job::Kind::WRITE) {
        if (job.produce) {
            bool const made = job.produce(job.bytes);
            job.produce = nullptr;  // what it held goes now, off the game's threads
            if (!made) return 0;
        }
        std::string error;
        // The parts are views, so the job's bytes and pieces must stay untouched until the sum
        // below is done.
        auto const parts = recordParts(job.bytes, job.pieces);
        if (!platform::writeFileAtomically(job.path, parts, &error)) {
            writeLogf(LogLevel::WARNING, "Unable to create file: {}", logExcerpt(error, logPathLimit));
            return 0;
        }
        uint64_t written = 0;
        for (std::string_view part : parts) written += part.size();
        return written;
    }
    std::error_code error;
    std::filesystem::remove_all(job.path, error);
    if (error) {
        writeLogf(LogLevel::WARNING, "Unable to remove folder: {} ({})", logExcerpt(job.path.string(), logPathLimit),
                  error.message());
    }
    return 0;
}

void RecordWriter::keepLocked(std::string&& buffer) {
    // Only the larger buffer survives: with 4 MB spare, a 1 MB one is dropped and a 6 MB one takes
    // over.
    if (buffer.capacity() <= spare.capacity()) return;
    // Not cleared: its old bytes are the next record's room (see takeBuffer).
    spare = std::move(buffer);
}

std::string RecordWriter::takeBuffer() {
    std::lock_guard lock(fileMutex);
    std::string buffer = std::move(spare);
    // A moved-from string has unspecified contents, so `spare` is reset explicitly.
    spare = std::string();
    return buffer;
}

void RecordWriter::waitForPath(std::filesystem::path const& path) {
    std::filesystem::path target = key(path);
    std::unique_lock lock(fileMutex);
    changed.wait(lock, [&] {
        if (running && touches(*running, target)) return false;
        for (Job const& job : queue) {
            if (touches(job, target)) return false;
        }
        return true;
    });
}

void RecordWriter::waitUntilIdle() {
    std::unique_lock lock(fileMutex);
    // An empty queue is not enough, since the last job leaves it before it runs.
    changed.wait(lock, [&] { return !draining && queue.empty(); });
}

}  // namespace vorrak::serialization
