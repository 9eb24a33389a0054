#include "platform/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace vorrak::platform {
namespace {

std::atomic<testing::FileLock> fileLock{nullptr};

int lockFile(int fd, int operation) {
    testing::FileLock const standIn = fileLock.load();
    return standIn ? standIn(fd, operation) : ::flock(fd, operation);
}

bool fail(std::string* error, std::string const& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Creates this write's own temporary file and locks it for as long as it is
// open: a temporary nobody holds locked is a leftover of a write that died
// (a kill, a crash, power loss), whatever process made it.
int createLockedTemporary(std::string& tmp, std::string const& pattern) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        tmp = pattern;
        int const fd = ::mkostemp(tmp.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        int locked = 0;
        while ((locked = lockFile(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        // A file system without locks still gets its file; a sweep there can
        // lock nothing either, so it takes no temporary at all.
        if (locked != 0) return fd;
        // Between making the file and locking it, a sweep may have taken it for
        // a leftover: then the name is gone (or another's), and this write
        // starts again with a new one.
        struct stat mine {}, named {};
        if (::fstat(fd, &mine) == 0 && ::stat(tmp.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
            mine.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// The names mkostemp makes from "<target>.tmp.XXXXXX": the target's name
// (returned) and six letters or digits.
std::optional<std::string_view> temporaryTarget(std::string_view name) {
    constexpr std::string_view infix = ".tmp.";
    if (name.size() <= infix.size() + 6) return std::nullopt;
    std::string_view const tail = name.substr(name.size() - 6);
    if (!std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        return std::nullopt;
    std::string_view const head = name.substr(0, name.size() - 6);
    if (head.substr(head.size() - infix.size()) != infix) return std::nullopt;
    return head.substr(0, head.size() - infix.size());
}

// Removes `leftover` when no live write holds it; true when it went.
bool removeIfUnheld(std::filesystem::path const& leftover) {
    int const fd = ::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && lockFile(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(leftover.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        removed = ::unlink(leftover.c_str()) == 0;
    ::close(fd);  // also lets go of the lock
    return removed;
}

// Where a test asks for it (the file's name), the process stops with this
// write's temporary file whole and synced but not yet renamed, the moment
// where a kill leaves a leftover: the test kills it there.
void stopHereWhenAsked(std::filesystem::path const& path) {
    char const* wanted = std::getenv("VORRAK_TEST_STOP_BEFORE_RENAME");
    if (wanted && *wanted && path.filename() == wanted) ::raise(SIGSTOP);
}

}  // namespace

bool writeFileAtomically(std::filesystem::path const& path, std::string_view bytes,
                         std::string* error) {
    return writeFileAtomically(path, std::span<std::string_view const>(&bytes, 1), error);
}

bool writeFileAtomically(std::filesystem::path const& path, std::span<std::string_view const> parts,
                         std::string* error) {
    removeLeftoverTemporaries(path);
    // A temporary name of this write alone: two writers of one path never write
    // into each other's file, and each rename moves a whole file into place.
    std::string tmp;
    int fd = createLockedTemporary(tmp, path.string() + ".tmp.XXXXXX");
    if (fd < 0) return fail(error, "cannot create " + path.string() + ".tmp.XXXXXX");
    // mkostemp makes the file private; the player's files are readable like any other.
    ::fchmod(fd, 0644);

    bool ok = std::all_of(parts.begin(), parts.end(), [fd](std::string_view part) { return writeAll(fd, part); }) &&
              ::fsync(fd) == 0;
    int savedErrno = errno;
    if (ok) stopHereWhenAsked(path);
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    // Closing lets go of the lock only once the temporary has its final name
    // (or is to go): a sweep never takes a live write's file.
    if (!ok) ::unlink(tmp.c_str());
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        errno = savedErrno;
        return fail(error, "cannot write " + path.string());
    }

    // The rename itself must reach the disk, or a crash can bring back the old name.
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return fail(error, "cannot open folder " + folder.string() + " to sync " + path.string());
    // A file system that cannot sync folders (EINVAL) has nothing more to do.
    bool const synced = ::fsync(dirFd) == 0 || errno == EINVAL;
    int const syncErrno = errno;
    ::close(dirFd);
    if (!synced) {
        errno = syncErrno;
        return fail(error, "cannot sync folder " + folder.string() + " of " + path.string());
    }
    return true;
}

void testing::setFileLock(FileLock lock) { fileLock.store(lock); }

int removeLeftoverTemporaries(std::filesystem::path const& folder,
                              std::function<bool(std::string_view target)> const& ofTarget) {
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder.empty() ? std::filesystem::path(".") : folder, ec);
    if (ec) return 0;
    std::vector<std::filesystem::path> leftovers;
    for (auto end = std::filesystem::directory_iterator(); !ec && entries != end; entries.increment(ec)) {
        std::string const name = entries->path().filename().string();
        if (auto const target = temporaryTarget(name); target && ofTarget(*target))
            leftovers.push_back(entries->path());
    }
    return static_cast<int>(std::count_if(leftovers.begin(), leftovers.end(), removeIfUnheld));
}

int removeLeftoverTemporaries(std::filesystem::path const& path) {
    std::string const name = path.filename().string();
    return removeLeftoverTemporaries(path.parent_path(), [&name](std::string_view target) { return target == name; });
}

bool readFile(std::filesystem::path const& path, size_t maxSize, std::string& bytes, std::string* error, size_t keep) {
    auto fail = [&](std::string const& why) {
        if (error) *error = why + ": " + path.string();
        bytes.clear();
        return false;
    };
    int const handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) return fail(std::strerror(errno));
    struct stat info {};
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle);
        return fail("Not a regular file");
    }
    if (static_cast<uint64_t>(info.st_size) > maxSize) {
        ::close(handle);
        return fail("File too large");
    }
    // The size may change under us: read to the end (or `keep` bytes), never past maxSize.
    bytes.assign(std::min(static_cast<size_t>(info.st_size), keep), '\0');
    size_t got = 0;
    char more[65536];
    while (got < keep) {
        bool const inPlace = got < bytes.size();
        ssize_t const n = inPlace ? ::read(handle, bytes.data() + got, bytes.size() - got)
                                  : ::read(handle, more, std::min(sizeof more, keep - got));
        if (n < 0) {
            if (errno == EINTR) continue;
            int const code = errno;
            ::close(handle);
            return fail(std::strerror(code));
        }
        if (n == 0) break;
        if (!inPlace) {
            if (got + size_t(n) > maxSize) {
                ::close(handle);
                return fail("File too large");
            }
            bytes.append(more, size_t(n));
        }
        got += size_t(n);
    }
    ::close(handle);
    bytes.resize(got);
    return true;
}

}  // namespace vorrak::platform
