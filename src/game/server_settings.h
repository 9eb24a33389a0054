// Where the game's web server is: host, port, the leaderboard's key text and
// the download page. They come from "server.ini", installed next to the game
// and never written by it, in the "[KEY]: value" lines of "setup.ini":
//
//   [SERVER_HOST]: leaderboard host name
//   [SERVER_PORT]: 80
//   [HIGHSCORE_KEY]: the six letters and digits the leaderboard knows
//   [DOWNLOAD_URL]: http(s) address of the download page
//
// The key is a shared secret: it is never logged or shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vorrak {

struct ServerSettings {
    std::string host;
    uint16_t port = 80;
    std::string highscoreKey;
    std::string downloadUrl;

    // The file in the working directory.
    static constexpr char fileName[] = "server.ini";

    // Reads the file; a missing file or value leaves that value empty (the
    // exchange that needs it is then skipped with a warning). A malformed line
    // is reported by its line number, never by its text.
    static ServerSettings load(std::filesystem::path const& path = fileName);

    bool hasServer() const { return !host.empty() && port != 0; }
};

}  // namespace vorrak
