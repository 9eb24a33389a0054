#include "game/serialization.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>

#include <SDL_error.h>

#include "engine/frame_lock.h"
#include "engine/log.h"
#include "game/record_writer.h"
#include "platform/atomic_file.h"

namespace vorrak::serialization {

namespace {
FileOutputStream* outputOf(SDL_RWops* context) {
    return static_cast<FileOutputStream*>(context->hidden.unknown.data1);
}
}  // namespace

void removeUnfinishedWrites(std::filesystem::path const& path) {
    if (int const removed = platform::removeLeftoverTemporaries(path))
        writeLogf(LogLevel::INFO, "Removed {} unfinished file(s) of {}", removed, logExcerpt(path.string(), logPathLimit));
}

std::unique_ptr<FileOutputStream> FileOutputStream::create(std::filesystem::path const& path) {
    return std::make_unique<FileOutputStream>(path);
}

FileOutputStream::FileOutputStream(std::filesystem::path const& path) : path(path) {
    if (RecordWriter* writer = RecordWriter::getActive()) buffer = writer->takeBuffer();
    rebase(0);
    rw = SDL_AllocRW();
    if (!rw) throw std::bad_alloc();  // as any failed allocation: the process is out of memory
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = this;
    rw->size = &FileOutputStream::sizeCallback;
    rw->seek = &FileOutputStream::seekCallback;
    rw->read = &FileOutputStream::readCallback;
    rw->write = &FileOutputStream::writeCallback;
    rw->close = &FileOutputStream::closeCallback;
}

FileOutputStream::FileOutputStream(InMemory, std::string room) : buffer(std::move(room)), discarded(true) {
    rebase(0);
    rw = SDL_AllocRW();
    if (!rw) throw std::bad_alloc();
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = this;
    rw->size = &FileOutputStream::sizeCallback;
    rw->seek = &FileOutputStream::seekCallback;
    rw->read = &FileOutputStream::readCallback;
    rw->write = &FileOutputStream::writeCallback;
    rw->close = &FileOutputStream::closeCallback;
}

std::string FileOutputStream::takeBytes() {
    discarded = true;
    buffer.resize(length());  // drops the room never written, keeps the memory
    std::string bytes = std::move(buffer);
    buffer = std::string();
    furthest = 0;
    rebase(0);
    return bytes;
}

void FileOutputStream::writeKept(std::shared_ptr<KeptRecord> const& record) {
    if (!record) return;
    if (!keepsPieces) {
        writeBytes(record->bytes.data(), record->bytes.size());
        return;
    }
    if (overflowed || record->bytes.size() > maxRecordSize - size()) {
        overflowed = true;
        limit = cursor;  // every later write takes the slow way and is dropped
        return;
    }
    // Own bytes written after a piece follow it: the record's end is where it is cut.
    pieces.emplace_back(length(), record);
    pieceBytes += record->bytes.size();
}

std::vector<std::string_view> recordParts(std::string_view own, std::vector<KeptPiece> const& pieces) {
    std::vector<std::string_view> parts;
    parts.reserve(2 * pieces.size() + 1);
    size_t at = 0;
    for (KeptPiece const& piece : pieces) {
        size_t const cut = std::min(piece.offset(), own.size());
        if (cut > at) parts.push_back(own.substr(at, cut - at));
        at = std::max(at, cut);
        if (!piece.bytes().empty()) parts.push_back(piece.bytes());
    }
    if (at < own.size()) parts.push_back(own.substr(at));
    return parts;
}

FileOutputStream::~FileOutputStream() {
    if (rw) SDL_RWclose(rw);
    if (discarded) return;
    if (overflowed) {
        // The previous file stays: a cut-off record would be worse than an old one.
        writeLogf(LogLevel::ERROR, "Unable to create file: {} (record larger than {} bytes)", logExcerpt(path.string(), logPathLimit),
                  maxRecordSize);
        return;
    }
    buffer.resize(length());  // drops the room never written, keeps the memory
    if (RecordWriter* writer = RecordWriter::getActive()) {
        writer->write(path, std::move(buffer), std::move(pieces));
        return;
    }
    std::string error;
    if (!platform::writeFileAtomically(path, recordParts(buffer, pieces), &error)) {
        writeLogf(LogLevel::WARNING, "Unable to create file: {}", logExcerpt(error, logPathLimit));
    }
}

void FileOutputStream::rebase(size_t at) {
    cursor = base() + at;
    limit = overflowed ? cursor : base() + buffer.size();
}

uint8_t* FileOutputStream::extend(size_t count) {
    if (overflowed || count > maxRecordSize - pieceBytes - position()) {
        overflowed = true;
        limit = cursor;  // every later write takes the slow way and is dropped
        return nullptr;
    }
    if (count > size_t(limit - cursor)) grow(position() + count);
    uint8_t* const target = cursor;
    cursor += count;
    return target;
}

void FileOutputStream::grow(size_t end) {
    size_t const at = position();
    if (end > buffer.capacity()) {
        // New memory: only the record moves, not the room behind it, and
        // doubling keeps such moves few while a record grows.
        buffer.resize(length());
        buffer.reserve(std::min(std::max({end, 2 * buffer.capacity(), size_t(4096)}), maxRecordSize));
    }
    // std::string clears what a resize adds, so the room grows in steps up to
    // the memory there: the clearing never runs far ahead of the writes.
    size_t constexpr step = 65'536;
    buffer.resize(std::min(std::max(end, buffer.size() + step), buffer.capacity()));
    rebase(at);
}

bool FileOutputStream::putSlow(void const* data, size_t count) {
    uint8_t* const target = extend(count);
    if (!target) return false;
    std::memcpy(target, data, count);
    return true;
}

void FileOutputStream::reserve(size_t bytes) {
    bytes = std::min(bytes, maxRecordSize);
    if (bytes <= buffer.capacity()) return;
    size_t const at = position();
    buffer.resize(length());  // the room behind the record need not move
    buffer.reserve(bytes);
    rebase(at);
}

size_t SDLCALL FileOutputStream::writeCallback(SDL_RWops* context, void const* data, size_t size, size_t count) {
    FileOutputStream& self = *outputOf(context);
    if (size == 0 || count == 0) return 0;
    if (count > maxRecordSize / size) {
        self.overflowed = true;
        return 0;
    }
    return self.putSlow(data, size * count) ? count : 0;
}

size_t SDLCALL FileOutputStream::readCallback(SDL_RWops*, void*, size_t, size_t) {
    SDL_SetError("Output stream cannot be read");
    return 0;
}

Sint64 SDLCALL FileOutputStream::seekCallback(SDL_RWops* context, Sint64 offset, int whence) {
    FileOutputStream& self = *outputOf(context);
    // Pieces are placed by the record's end when they were written: moving
    // the position would put bytes on the wrong side of them.
    if (!self.pieces.empty()) return SDL_SetError("Seek in a record holding kept pieces");
    Sint64 const length = static_cast<Sint64>(self.length());
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) base = static_cast<Sint64>(self.position());
    else if (whence == RW_SEEK_END) base = length;
    Sint64 target = base + offset;
    if (target < 0 || target > length) return SDL_SetError("Seek out of range");
    // The record keeps its end when the position moves back over it.
    self.furthest = static_cast<size_t>(length);
    self.rebase(static_cast<size_t>(target));
    return target;
}

Sint64 SDLCALL FileOutputStream::sizeCallback(SDL_RWops* context) {
    return static_cast<Sint64>(outputOf(context)->size());
}

int SDLCALL FileOutputStream::closeCallback(SDL_RWops* context) {
    SDL_FreeRW(context);
    return 0;
}

void FileOutputStream::writeString(std::string const& text) {
    size_t length = text.size();
    if (length > maxTextSize) {
        length = maxTextSize;
        // Never split a UTF-8 character: back up over continuation bytes.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
        writeLogf(LogLevel::WARNING, "Text of {} bytes cut to {} bytes in {}", text.size(), length,
                  logExcerpt(path.string(), logPathLimit));
    }
    writeU16(static_cast<uint16_t>(length));
    writeBytes(text.data(), length);
}

void FileOutputStream::writeColour(graphics::Colour const& colour) {
    writeU8(colour.r);
    writeU8(colour.g);
    writeU8(colour.b);
}

void FileOutputStream::writeSerializable(Serializable const& object) { object.serialize(*this); }

}  // namespace vorrak::serialization

namespace {
FileInputStream* inputOf(SDL_RWops* context) { return static_cast<FileInputStream*>(context->hidden.unknown.data1); }
}  // namespace

std::unique_ptr<FileInputStream> FileInputStream::open(std::filesystem::path const& path) {
    return openStart(path, SIZE_MAX);
}

std::unique_ptr<FileInputStream> FileInputStream::openStart(std::filesystem::path const& path, size_t count) {
    // The waits are for the disk: drawing must not stall behind them, so a
    // caller's frame lock is let go meanwhile.
    if (auto* writer = vorrak::serialization::RecordWriter::getActive()) {
        vorrak::waitUnlocked([&] { writer->waitForPath(path); });
    }
    std::string bytes;
    bool const read = vorrak::waitUnlocked([&] {
        // The writes of this path have finished: a temporary left beside it is
        // one a kill or a crash cut short.
        vorrak::serialization::removeUnfinishedWrites(path);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            SDL_SetError("Not a regular file");
            return false;
        }
        // No record file the game writes is larger; a larger one is not read at all.
        auto const size = std::filesystem::file_size(path, error);
        if (error || size > vorrak::serialization::maxRecordSize) {
            SDL_SetError("File larger than %u bytes", static_cast<unsigned>(vorrak::serialization::maxRecordSize));
            return false;
        }
        std::string readError;
        if (!vorrak::platform::readFile(path, vorrak::serialization::maxRecordSize, bytes, &readError, count)) {
            SDL_SetError("%s", readError.c_str());
            return false;
        }
        return true;
    });
    if (!read) return nullptr;
    return std::make_unique<FileInputStream>(std::move(bytes), path);
}

std::unique_ptr<FileInputStream> FileInputStream::fromBytes(std::string bytes, std::filesystem::path const& label) {
    return std::make_unique<FileInputStream>(std::move(bytes), label);
}

FileInputStream::FileInputStream(std::string content, std::filesystem::path const& path)
    : bytes(std::move(content)), path(path) {
    rw = SDL_AllocRW();
    if (!rw) throw std::bad_alloc();
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = this;
    rw->size = &FileInputStream::sizeCallback;
    rw->seek = &FileInputStream::seekCallback;
    rw->read = &FileInputStream::readCallback;
    rw->write = &FileInputStream::writeCallback;
    rw->close = &FileInputStream::closeCallback;
}

FileInputStream::~FileInputStream() {
    if (rw) SDL_RWclose(rw);
}

size_t SDLCALL FileInputStream::readCallback(SDL_RWops* context, void* data, size_t size, size_t count) {
    FileInputStream& self = *inputOf(context);
    if (size == 0 || count == 0) return 0;
    if (count > SIZE_MAX / size) return 0;
    size_t const wanted = size * count;
    size_t const available = self.bytes.size() - self.position;
    self.take(data, wanted);
    return std::min(wanted, available) / size;
}

size_t SDLCALL FileInputStream::writeCallback(SDL_RWops*, void const*, size_t, size_t) {
    SDL_SetError("Input stream cannot be written");
    return 0;
}

Sint64 SDLCALL FileInputStream::seekCallback(SDL_RWops* context, Sint64 offset, int whence) {
    FileInputStream& self = *inputOf(context);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) base = static_cast<Sint64>(self.position);
    else if (whence == RW_SEEK_END) base = static_cast<Sint64>(self.bytes.size());
    Sint64 const target = base + offset;
    if (target < 0 || target > static_cast<Sint64>(self.bytes.size())) return SDL_SetError("Seek out of range");
    self.position = static_cast<size_t>(target);
    return target;
}

Sint64 SDLCALL FileInputStream::sizeCallback(SDL_RWops* context) {
    return static_cast<Sint64>(inputOf(context)->bytes.size());
}

int SDLCALL FileInputStream::closeCallback(SDL_RWops* context) {
    SDL_FreeRW(context);
    return 0;
}

std::string FileInputStream::readString() {
    uint16_t const length = readU16();
    std::string text(length, '\0');
    readBytes(text.data(), length);
    return text;
}

vorrak::graphics::Colour FileInputStream::readColour() {
    uint8_t const r = readU8();
    uint8_t const g = readU8();
    uint8_t const b = readU8();
    return {r, g, b};
}

void FileInputStream::corrupt(std::string const& reason) const {
    throw vorrak::serialization::CorruptFileError(path.empty() ? reason : reason + " in " + path.string());
}

void FileInputStream::memoryExhausted() const {
    corrupt("objects needing more than " + std::to_string(memoryAllowance() >> 20) + " MiB from a file of " +
            std::to_string(bytes.size()) + " bytes");
}
