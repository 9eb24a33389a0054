// Asking the game's web server at start-up whether a newer version exists, and
// offering its download. Only an answer 200 whose body is a version number
// ("digits.digits.digits", trailing blanks and line breaks ignored) counts: an
// error page or a proxy's page is a failed check, never a "new version".
#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "game/http_exchange.h"
#include "game/server_settings.h"

namespace vorrak {

// The server's version after a check that found a newer one; empty before.
extern std::string latestVersion;

// The longest one check may take, from the connection to the answer's end.
inline constexpr std::chrono::seconds updateCheckTimeout{6};

// What one answer of "/latest_version.txt" means.
struct VersionCheck {
    enum Result { FAILED, LATEST, NEWER } result = FAILED;
    std::string version;  // the server's version (NEWER only)
};
VersionCheck classifyVersionAnswer(std::optional<http::Answer> const& answer);
// True for "digits.digits.digits", at most 16 bytes.
bool isVersionText(std::string const& text);

// Asks the server of "server.ini" (or of `settings`) and logs the outcome; true
// when a newer version was found (its text is then in latestVersion).
bool checkForUpdates();
bool checkForUpdates(ServerSettings const& settings);

// Asks the player in a system box whether to download latestVersion; on "Yes"
// opens the download page and returns true (the caller then ends the program).
bool offerNewVersion();
bool offerNewVersion(ServerSettings const& settings);

// The start-up check, bounded in time: name resolution is not covered by the
// connection time-out, so the exchange runs on a thread of its own and start-up
// stops waiting after `limit`; a late answer is ignored. The thread is joined
// when the object goes (the end of the program), after its exchange was told
// to stop.
class UpdateCheck {
public:
    UpdateCheck() = default;
    ~UpdateCheck();
    UpdateCheck(UpdateCheck const&) = delete;
    UpdateCheck& operator=(UpdateCheck const&) = delete;

    // Logs the outcome as checkForUpdates does, or "Failed to check for updates"
    // when no answer came in time; true when a newer version was found.
    bool run(ServerSettings const& settings, std::chrono::milliseconds limit = std::chrono::seconds(6));

private:
    // Set when the object goes: the exchange of a late check ends at once.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    std::thread worker;
};

}  // namespace vorrak
