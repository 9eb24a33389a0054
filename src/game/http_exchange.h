// One plain HTTP exchange with the game's web server (the update check and the
// highscore upload), with bounded time-outs: 3 s to connect, then the read and
// write limits the caller gives. The frame lock is released for the exchange,
// so drawing goes on while a screen waits for the server.
#pragma once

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
};

struct Request {
    std::string method;  // "GET" or "POST"
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType;
    std::chrono::seconds readTimeout{5};
    std::chrono::seconds writeTimeout{5};
};

// Sends the request to the server of `settings` (redirections followed). No
// answer (no connection, a time-out, a broken exchange, a body past
// maxBodySize) gives nothing.
std::optional<Answer> exchange(ServerSettings const& settings, Request const& request);

}  // namespace vorrak::http
