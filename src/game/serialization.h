// The byte streams of every record file the game keeps ("vorrak.sav",
// "index.data", templates): numbers little-endian, texts with a 16-bit length,
// colours as three bytes, nested records in place without length or tag.
//
// Writing collects the whole file in memory; destroying the output stream hands
// the bytes to the record writer, which replaces the file on disk off the game
// thread. Reading is hostile input: a record that finds a value outside its
// table or grid ends the read with CorruptFileError, which only the save loader
// catches.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <SDL_rwops.h>

#include "graphics/colour.h"

class FileInputStream;

namespace vorrak::serialization {

class FileOutputStream;

// The bytes of one record kept from one save to the next (a level nobody
// touched since the last save keeps its bytes from then), handed to the
// record writer by reference instead of being copied into every save. The
// owner rewrites the bytes in place only while no write holds them.
class KeptRecord {
public:
    std::string bytes;
    // True while a queued or running write still reads `bytes`.
    bool isHeld() const { return holds.load(std::memory_order_acquire) != 0; }

private:
    friend class KeptPiece;
    std::atomic<int> holds{0};
};

// A kept record inside a committed record: its bytes go in at offset `at` of
// the record's own bytes. While the piece lives, the record counts as held;
// the last hold let go (after the write read the bytes) releases them to the
// owner.
class KeptPiece {
public:
    KeptPiece(size_t at, std::shared_ptr<KeptRecord> record) : at(at), record(std::move(record)) {
        this->record->holds.fetch_add(1, std::memory_order_relaxed);
    }
    KeptPiece(KeptPiece&& other) noexcept : at(other.at), record(std::move(other.record)) {}
    KeptPiece& operator=(KeptPiece&& other) noexcept {
        if (this != &other) {
            release();
            at = other.at;
            record = std::move(other.record);
        }
        return *this;
    }
    KeptPiece(KeptPiece const&) = delete;
    KeptPiece& operator=(KeptPiece const&) = delete;
    ~KeptPiece() { release(); }

    size_t offset() const { return at; }
    std::string_view bytes() const { return record->bytes; }

private:
    void release() {
        if (record) record->holds.fetch_sub(1, std::memory_order_release);
        record.reset();
    }
    size_t at;
    std::shared_ptr<KeptRecord> record;
};

// The parts of a record in file order: its own bytes cut at each piece's
// offset, with the pieces' bytes between them.
std::vector<std::string_view> recordParts(std::string_view own, std::vector<KeptPiece> const& pieces);

// Removes what writes of `path` that a kill or a crash cut short left beside
// it (their temporary files), with a line in the log when there were any.
void removeUnfinishedWrites(std::filesystem::path const& path);

// The largest record file the format allows: every count and offset of a save
// file stays below it, and a reader never needs more.
inline constexpr size_t maxRecordSize = 25'165'824;
// A text's length is stored in 16 bits.
inline constexpr size_t maxTextSize = 65'535;

// Base of everything saved. A record has no length or tag in front of it: the
// reader must know what comes next.
class Serializable {
public:
    virtual ~Serializable() = default;
    virtual void serialize(FileOutputStream& stream) const = 0;
    virtual void deserialize(FileInputStream& stream) = 0;
};

// Thrown by a reader that meets a value its record cannot hold (a kind id past
// its table, a position outside the grid, an impossible count). Reading a saved
// game is the one place that catches it.
class CorruptFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FileOutputStream {
public:
    static std::unique_ptr<FileOutputStream> create(std::filesystem::path const& path);
    explicit FileOutputStream(std::filesystem::path const& path);
    // A stream into memory only, never committed: it writes over `room` (its
    // bytes are overwritten, never cleared) and takeBytes() gives the record back.
    struct InMemory {};
    static constexpr InMemory inMemory{};
    explicit FileOutputStream(InMemory, std::string room = {});
    // Commits the file: the bytes go to the record writer, which replaces the
    // target crash-safely. A stream that overflowed writes nothing.
    ~FileOutputStream();

    FileOutputStream(FileOutputStream const&) = delete;
    FileOutputStream& operator=(FileOutputStream const&) = delete;

    // Records may write through `rw` with SDL_WriteU8/LE16/LE32 and SDL_RWwrite;
    // the helpers below write the same bytes straight into the record, without
    // a call through SDL per number (a save writes millions of them on the game
    // thread).
    SDL_RWops* rw = nullptr;

    void writeU8(uint8_t value) { put(&value, 1); }
    void writeBool(bool value) { writeU8(value ? 1 : 0); }
    void writeU16(uint16_t value) {
        uint8_t const bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
        put(bytes, 2);
    }
    void writeI16(int16_t value) { writeU16(static_cast<uint16_t>(value)); }
    void writeU32(uint32_t value) {
        uint8_t const bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        put(bytes, 4);
    }
    void writeBytes(void const* data, size_t count) {
        if (count > 0) put(data, count);
    }
    // Several numbers in turn, each little-endian in its own width: the bytes
    // of writeU8/writeBool/writeU16/writeI16/writeU32 one after the other, in
    // one write. Only those five types are taken, so a value of another width
    // (an int, an enum) must be cast to the width the record stores.
    template <typename... Numbers>
    void writeNumbers(Numbers... numbers) {
        constexpr size_t count = (sizeof(Numbers) + ...);
        if constexpr (count <= 8 && std::endian::native == std::endian::little) {
            // Gathered in a register: bytes laid out one by one in memory and
            // read back as wider words stall the processor on every record.
            uint64_t word = 0;
            unsigned shift = 0;
            ((word |= uint64_t(numberBits(numbers)) << shift, shift += 8 * sizeof(Numbers)), ...);
            put(&word, count);
        } else {
            uint8_t bytes[count];
            uint8_t* at = bytes;
            ((at = storeNumber(at, numbers)), ...);
            put(bytes, count);
        }
    }
    // A 16-bit byte count, then the bytes. A text longer than 65,535 bytes is cut
    // at a character boundary (with a warning) so the count still matches.
    void writeString(std::string const& text);
    void writeColour(graphics::Colour const& colour);
    void writeSerializable(Serializable const& object);

    // Makes room for a record of about `bytes` bytes in all, so that writing it
    // does not grow the memory step by step.
    void reserve(size_t bytes);
    // `count` bytes at the write position for the caller to fill in place (a
    // block of tile records), or nullptr once the record has overflowed; the
    // position moves past them.
    uint8_t* extend(size_t count);

    // A kept record's bytes, next in the record. A stream that keeps pieces
    // (keepPieces) hands them to the record writer by reference; any other
    // copies them in.
    void writeKept(std::shared_ptr<KeptRecord> const& record);
    // From now on kept records are written by reference: the file gets their
    // bytes, bytes() does not (a save, whose record is not read back).
    void keepPieces() { keepsPieces = true; }

    // Bytes written so far (the file's size if committed now).
    size_t size() const { return length() + pieceBytes; }
    // The record as written so far, without the bytes of kept pieces.
    std::string_view bytes() const { return std::string_view(buffer.data(), length()); }
    // Ends the record and gives its bytes back (their memory kept for the next
    // record); the stream then commits nothing.
    std::string takeBytes();
    // Drops the record: the destructor then writes nothing (a record built only
    // to be measured, sent or compared).
    void discard() { discarded = true; }
    // True once a write would have passed maxRecordSize; such a stream is never committed.
    bool hasOverflowed() const { return overflowed; }
    std::filesystem::path const& getPath() const { return path; }

private:
    // The common case inline: the bytes fit the room already there. A save
    // writes millions of small numbers, so this is two loads and two stores.
    void put(void const* data, size_t count) {
        if (count <= size_t(limit - cursor)) {
            std::memcpy(cursor, data, count);
            cursor += count;
        } else {
            putSlow(data, count);
        }
    }
    // A number's bits as stored: a flag as 0 or 1.
    template <typename Number>
    static auto numberBits(Number value) {
        static_assert(std::is_same_v<Number, uint8_t> || std::is_same_v<Number, bool> ||
                          std::is_same_v<Number, uint16_t> || std::is_same_v<Number, int16_t> ||
                          std::is_same_v<Number, uint32_t>,
                      "a record stores u8, bool, u16, i16 or u32");
        if constexpr (std::is_same_v<Number, bool>) {
            return uint8_t(value ? 1 : 0);
        } else {
            return static_cast<std::make_unsigned_t<Number>>(value);
        }
    }
    template <typename Number>
    static uint8_t* storeNumber(uint8_t* at, Number value) {
        auto const bits = numberBits(value);
        for (size_t i = 0; i < sizeof(Number); ++i) at[i] = uint8_t(bits >> (8 * i));
        return at + sizeof(Number);
    }
    // Grows the memory (or marks the record overflowed) and writes.
    bool putSlow(void const* data, size_t count);
    // Makes the room reach `end` bytes from the start.
    void grow(size_t end);
    uint8_t* base() { return reinterpret_cast<uint8_t*>(buffer.data()); }
    size_t position() const { return size_t(cursor - reinterpret_cast<uint8_t const*>(buffer.data())); }
    size_t length() const { return std::max(furthest, position()); }
    // Points the write position and the room's end into the buffer again after it moved.
    void rebase(size_t at);

    static size_t SDLCALL writeCallback(SDL_RWops* context, void const* data, size_t size, size_t count);
    static size_t SDLCALL readCallback(SDL_RWops* context, void* data, size_t size, size_t count);
    static Sint64 SDLCALL seekCallback(SDL_RWops* context, Sint64 offset, int whence);
    static Sint64 SDLCALL sizeCallback(SDL_RWops* context);
    static int SDLCALL closeCallback(SDL_RWops* context);

    std::filesystem::path path;
    // The record is the first length() bytes; the rest, up to the buffer's size,
    // is room to write into. A buffer handed back by the record writer comes with
    // the bytes of the record it held as room: they are overwritten, never
    // cleared, and never reach the file (its end is length()).
    std::string buffer;
    uint8_t* cursor = nullptr;  // the write position in `buffer`
    uint8_t* limit = nullptr;   // the end of the room; the write position once overflowed
    size_t furthest = 0;        // the end of the record when the position was last moved back
    bool overflowed = false;
    bool discarded = false;
    bool keepsPieces = false;
    std::vector<KeptPiece> pieces;  // kept records, in record order
    size_t pieceBytes = 0;           // their bytes in all
};

}  // namespace vorrak::serialization

// Reads a record file. Every byte past the end reads as 0 (a partly present
// number keeps the bytes that were there), and the stream remembers that it ran
// out, so a loader can tell a cut-off file from a complete one.
//
// The whole file is read into memory when it is opened (a record file is at
// most maxRecordSize bytes): the records then read numbers straight from
// memory, and asking for the bytes left costs nothing, so a large file loads
// as fast from the disk as from memory.
class FileInputStream {
public:
    // Opens a regular file (waiting first for a pending write of that path, with
    // the frame lock let go for the wait and for the read). A missing path or a
    // folder gives an empty pointer with the SDL error text "Not a regular
    // file"; a file larger than a record file can be, one with "File larger
    // than ..."; a file that cannot be read, one with the system's error text.
    static std::unique_ptr<FileInputStream> open(std::filesystem::path const& path);
    // The same, but only the first `count` bytes are read (all of a shorter
    // file): for a record at the front of a large file. A file larger than a
    // record file can be is still refused whole.
    static std::unique_ptr<FileInputStream> openStart(std::filesystem::path const& path, size_t count);
    // A stream over bytes already in memory (tests, the fuzz target, network bodies).
    static std::unique_ptr<FileInputStream> fromBytes(std::string bytes, std::filesystem::path const& label = {});
    FileInputStream(std::string bytes, std::filesystem::path const& path);
    ~FileInputStream();

    FileInputStream(FileInputStream const&) = delete;
    FileInputStream& operator=(FileInputStream const&) = delete;

    // Records may read through `rw` with SDL_ReadU8/LE16/LE32 and SDL_RWread.
    SDL_RWops* rw = nullptr;

    uint8_t readU8() {
        uint8_t value = 0;
        take(&value, 1);
        return value;
    }
    bool readBool() { return readU8() != 0; }
    uint16_t readU16() {
        uint8_t b[2] = {};
        take(b, 2);
        return uint16_t(b[0] | b[1] << 8);
    }
    int16_t readI16() { return static_cast<int16_t>(readU16()); }
    uint32_t readU32() {
        uint8_t b[4] = {};
        take(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    void readBytes(void* data, size_t count) { take(data, count); }
    std::string readString();
    vorrak::graphics::Colour readColour();

    // Bytes between the read position and the end.
    std::optional<uint64_t> bytesLeft() const { return uint64_t(bytes.size() - position); }
    // True once a read asked for bytes past the end of the file.
    bool hasReadPastEnd() const { return pastEnd; }
    std::filesystem::path const& getPath() const { return path; }

    // Ends the read of a damaged or hostile file.
    [[noreturn]] void corrupt(std::string const& reason) const;

    // Counts memory that the objects made from this stream hold (an item of a
    // 16-byte record takes over a hundred bytes once made), and ends the read
    // as corrupt once the count passes what a file of this size may cost: three
    // times its size and 64 MiB, besides the file itself. Real games stay far
    // below it; only files packed with the smallest records reach it.
    void holdMemory(size_t count) {
        held += count;
        if (held > memoryAllowance()) memoryExhausted();
    }
    size_t memoryAllowance() const { return 3 * bytes.size() + (size_t(64) << 20); }

private:
    // Copies `count` bytes from the read position; what lies past the end reads as 0.
    void take(void* data, size_t count) {
        size_t const available = bytes.size() - position;
        if (count <= available) {
            if (count > 0) std::memcpy(data, bytes.data() + position, count);
            position += count;
            return;
        }
        if (available > 0) std::memcpy(data, bytes.data() + position, available);
        std::memset(static_cast<unsigned char*>(data) + available, 0, count - available);
        position = bytes.size();
        pastEnd = true;
    }

    static size_t SDLCALL readCallback(SDL_RWops* context, void* data, size_t size, size_t count);
    static size_t SDLCALL writeCallback(SDL_RWops* context, void const* data, size_t size, size_t count);
    static Sint64 SDLCALL seekCallback(SDL_RWops* context, Sint64 offset, int whence);
    static Sint64 SDLCALL sizeCallback(SDL_RWops* context);
    static int SDLCALL closeCallback(SDL_RWops* context);

    std::string bytes;  // the whole file
    size_t position = 0;
    std::filesystem::path path;
    bool pastEnd = false;
    size_t held = 0;  // see holdMemory

    [[noreturn]] void memoryExhausted() const;
};
