#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace vorrak::platform {
namespace {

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

}  // namespace

bool writeFileAtomically(std::filesystem::path const& path, std::string_view bytes,
                         std::string* error) {
    return writeFileAtomically(path, std::span<std::string_view const>(&bytes, 1), error);
}

bool writeFileAtomically(std::filesystem::path const& path, std::span<std::string_view const> parts,
                         std::string* error) {
    // A temporary name of this write alone: two writers of one path never write
    // into each other's file, and each rename moves a whole file into place.
    std::string tmp = path.string() + ".tmp.XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return fail(error, "cannot create " + tmp);
    // mkostemp makes the file private; the player's files are readable like any other.
    ::fchmod(fd, 0644);

    bool ok = std::all_of(parts.begin(), parts.end(), [fd](std::string_view part) { return writeAll(fd, part); }) &&
              ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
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

int removeLeftoverTemporaries(std::filesystem::path const& path) {
    std::string const prefix = path.filename().string() + ".tmp.";
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder, ec);
    if (ec) return 0;
    std::vector<std::filesystem::path> leftovers;
    for (auto const& entry : entries) {
        std::string const name = entry.path().filename().string();
        // Exactly the names mkostemp makes from our pattern, and only plain files.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec)) leftovers.push_back(entry.path());
    }
    int removed = 0;
    for (auto const& leftover : leftovers) {
        if (std::filesystem::remove(leftover, ec)) ++removed;
    }
    return removed;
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
