/*
 * Asks the server for its version text, sorts the answer into failed, latest or newer, and offers
 * the download. Both ways of checking share the steps askServer(), classifyVersionAnswer() and
 * report(); checkForUpdates() runs them on the calling thread, while UpdateCheck::run() moves the
 * first two to a worker and waits a limited time. report() stores the text that offerNewVersion()
 * shows, so the offer belongs after a check that returned true.
 */
#include "game/update_check.h"

#include <cctype>
#include <memory>

#include <fmt/format.h>

#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/startup.h"
#include "platform/message_box.h"

namespace vorrak {

// report() sets this on the thread that asked for the check, not on the worker, which hands its
// result over through a promise; that is why there is no lock.
std::string latestVersion;

namespace {

// Has to keep the form isVersionText() accepts, because the server's text is compared with it
// character by character.
std::string ownVersion() { return fmt::format("{}.{}.{}", versionMajor, versionMinor, versionPatch); }

// The flag behind stop must stay alive until the call returns. checkForUpdates() passes none;
// UpdateCheck passes the one its destructor sets.
std::optional<http::Answer> askServer(ServerSettings const& settings, std::atomic<bool> const* stop = nullptr) {
    http::Request request;
    request.method = "GET";
    request.path = "/latest_version.txt";
    request.readTimeout = std::chrono::seconds(3);
    request.writeTimeout = std::chrono::seconds(5);
    request.wholeTimeout = updateCheckTimeout;
    request.stop = stop;
    return http::exchange(settings, request);
}

// Logs what a check found and keeps a newer version for the offer.
bool report(VersionCheck const& check) {
    switch (check.result) {
        case VersionCheck::LATEST:
            writeLog(LogLevel::INFO, "You are running latest version of Vorrak...");
            return false;
        case VersionCheck::NEWER:
            latestVersion = check.version;
            writeLogf(LogLevel::INFO, "New version of Vorrak found! ({})", check.version);
            return true;
        case VersionCheck::FAILED:
            break;
    }
    writeLog(LogLevel::WARNING, "Failed to check for updates");
    return false;
}

}  // namespace

bool isVersionText(std::string const& text) {
    if (text.empty() || text.size() > 16) return false;
    int numbers = 0;
    size_t i = 0;
    while (true) {
        size_t const start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        if (i == start) return false;
        ++numbers;
        if (i == text.size()) return numbers == 3;
        if (text[i] != '.' || numbers == 3) return false;
        ++i;
    }
}

VersionCheck classifyVersionAnswer(std::optional<http::Answer> const& answer) {
    // An empty VersionCheck means FAILED, the default of its result field.
    if (!answer || answer->status != 200) return {};
    std::string body = answer->body;
    // Only the end is trimmed: "1.4.2\r\n" becomes "1.4.2", while a leading blank makes the text
    // fail the version test.
    while (!body.empty() && (body.back() == ' ' || body.back() == '\t' || body.back() == '\r' || body.back() == '\n')) {
        body.pop_back();
    }
    if (!isVersionText(body)) return {};
    if (body == ownVersion()) return {VersionCheck::LATEST, {}};
    return {VersionCheck::NEWER, body};
}

bool checkForUpdates() { return checkForUpdates(ServerSettings::load()); }

bool checkForUpdates(ServerSettings const& settings) {
    if (!settings.hasServer()) {
        writeLog(LogLevel::WARNING, "Failed to check for updates (no server configured)");
        return false;
    }
    return report(classifyVersionAnswer(askServer(settings)));
}

bool offerNewVersion() { return offerNewVersion(ServerSettings::load()); }

bool offerNewVersion(ServerSettings const& settings) {
    std::string const text = fmt::format(
        "Version {} of Vorrak is now available!\nDo you want to download latest version now?", latestVersion);
    int const chosen = waitUnlocked([&] {
        return platform::showChoiceBox(SDL_MESSAGEBOX_INFORMATION, "New Version Available", text,
                                       {{0, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT},
                                        {1, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT}});
    });
    // Escape gives 0, and any value other than the Yes button's 1 counts as a refusal.
    if (chosen != 1) return false;
    // With no address the answer is false even after a "Yes", so the caller does not end the
    // program without a page having been opened.
    if (settings.downloadUrl.empty()) {
        writeLog(LogLevel::WARNING, "Unable to open the download page (no address configured)");
        return false;
    }
    if (!platform::openURL(settings.downloadUrl)) {
        writeLog(LogLevel::WARNING, "Unable to open the download page");
        return false;
    }
    return true;
}

// The flag is set before the join, which would otherwise last as long as the exchange does. The
// join itself is needed because destroying a joinable std::thread terminates the program.
UpdateCheck::~UpdateCheck() {
    // A check still waiting for its answer ends now: the exit never waits for the server.
    stop->store(true);
    if (worker.joinable()) joinUnlocked(worker);
}

bool UpdateCheck::run(ServerSettings const& settings, std::chrono::milliseconds limit) {
    if (!settings.hasServer()) {
        writeLog(LogLevel::WARNING, "Failed to check for updates (no server configured)");
        return false;
    }
    // A run that timed out leaves its thread behind, and assigning to a std::thread that is still
    // joinable would terminate the program.
    if (worker.joinable()) joinUnlocked(worker);
    auto promise = std::make_shared<std::promise<VersionCheck>>();
    std::future<VersionCheck> outcome = promise->get_future();
    // The thread holds its own copy of the settings and shares the promise and the flag, so
    // nothing it uses disappears when run() returns early.
    worker = std::thread([settings, promise, stop = stop] {
        promise->set_value(classifyVersionAnswer(askServer(settings, stop.get())));
    });
    bool const inTime = waitUnlocked([&] { return outcome.wait_for(limit) == std::future_status::ready; });
    // The worker stays joinable for the next run or the destructor. Its late result goes into the
    // promise, where nobody reads it, and dropping the future does not block as one from
    // std::async could.
    if (!inTime) return report({});
    // The answer is in and the thread is ending: joined now rather than at the
    // end of the program, so no finished thread waits to be joined while the
    // program runs (a system box on X11 runs in a forked copy of the program,
    // and ThreadSanitizer reports such a thread there as leaked).
    joinUnlocked(worker);
    return report(outcome.get());
}

}  // namespace vorrak
