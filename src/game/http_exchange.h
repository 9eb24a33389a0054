// One plain HTTP exchange with the game's web server (the update check and the
// highscore upload), bounded in time: 3 s to connect, the read and write limits
// the caller gives, and a deadline for the whole exchange, so a server that
// trickles its answer a byte at a time cannot hold a thread (and the program's
// exit) for longer than that. The frame lock is released for the exchange, so
// drawing goes on while a screen waits for the server.
#pragma once

#include <atomic>
#include <chrono>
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

// Sends the request to the server of `settings` (redirections followed). No
// answer (no connection, a time-out, a broken exchange, past the deadline,
// stopped) gives nothing.
std::optional<Answer> exchange(ServerSettings const& settings, Request const& request);

}  // namespace vorrak::http
