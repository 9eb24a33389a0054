// One plain HTTP exchange with the game's web server (the update check and the
// highscore upload), bounded in time: 3 s to connect, the read and write limits
// the caller gives, and a deadline for the whole exchange, so a server that
// trickles its answer a byte at a time cannot hold a thread (and the program's
// exit) for longer than that. The stop flag ends it at once in every state:
// looking the name up, connecting, sending, reading, between redirections. The
// frame lock is released for the exchange, so drawing goes on while a screen
// waits for the server.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/server_settings.h"

namespace vorrak::http {

inline constexpr std::chrono::seconds connectTimeout{3};
// The most of an answer's body that is kept; the rest is not read.
inline constexpr size_t maxBodySize = 64 * 1024;

struct Answer {
    int status = 0;
    std::string body;
    // The body went past maxBodySize: `body` holds its first maxBodySize bytes
    // and the rest was not read. The status still says what the server did.
    bool bodyCut = false;
};

struct Request {
    std::string method;  // "GET" or "POST"
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType;
    std::chrono::seconds readTimeout{5};
    std::chrono::seconds writeTimeout{5};
    // The whole exchange, connection to the last byte, ends by then.
    std::chrono::milliseconds wholeTimeout{10'000};
    // When set and it becomes true, the exchange ends at once (the owner of the
    // thread is shutting down); it then gives no answer.
    std::atomic<bool> const* stop = nullptr;
};

// Sends the request to the server of `settings`. Redirections are followed
// here, hop by hop, each under the exchange's one deadline and stop flag, at
// most `maxRedirects` of them. A request that carries a body or headers of its
// own (the upload: its key and its run) follows a redirection only within the
// configured server's origin; one to another origin is logged and its 3xx
// answer returned. No answer (no connection, a time-out, a broken exchange,
// past the deadline, stopped, too many redirections) gives nothing.
std::optional<Answer> exchange(ServerSettings const& settings, Request const& request);

inline constexpr int maxRedirects = 5;

// Scheme, host and port: where a request's key and body may go.
struct Origin {
    std::string scheme;  // "http" or "https"
    std::string host;    // lower case, IPv6 without brackets
    uint16_t port = 80;
    bool operator==(Origin const&) const = default;
    std::string text() const;  // "http://host:port"
};

struct Hop {
    Origin origin;
    std::string path;  // with its query, never empty
};

// Where a redirection's Location leads from `from` (after asking for
// `currentPath`): an absolute address, one without scheme, an absolute path or
// a relative one. An address the exchange cannot take (another scheme, a user
// name, a bad port, spaces or control characters, overlong) gives nothing.
std::optional<Hop> nextHop(Origin const& from, std::string const& currentPath, std::string const& location);

}  // namespace vorrak::http
