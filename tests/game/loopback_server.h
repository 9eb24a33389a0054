// An HTTP server on 127.0.0.1 that stands in for the game's web server in
// tests: it records every request and answers the upload and the version
// check with what the test sets.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "game/server_settings.h"

namespace vorrak::testing {

inline constexpr char testKey[] = "Qz81xW";

// How long a test waits for what the server should receive before it fails:
// only a guard against a hang (an upload that never comes), far above what an
// exchange on the loopback takes even on a busy machine.
inline constexpr std::chrono::seconds serverWaitLimit{30};

// Polls until `holds` is true; false when the limit passed first.
template <typename Predicate>
bool holdsWithin(Predicate const& holds, std::chrono::seconds limit = serverWaitLimit) {
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class LoopbackServer {
public:
    LoopbackServer() {
        server.Post("/submitHighscore", [this](httplib::Request const& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            received.push_back(request);
            response.status = uploadStatus;
            response.set_content(uploadBody, "text/plain");
            arrived.notify_all();
        });
        server.Get("/latest_version.txt", [this](httplib::Request const& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            received.push_back(request);
            response.status = versionStatus;
            response.set_content(versionBody, "text/plain");
            arrived.notify_all();
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Running before anyone can stop it: a stop that comes before the
        // listening loop begins is lost, and the loop then never ends.
        EXPECT_TRUE(holdsWithin([this] { return server.is_running(); })) << "the loopback server did not start";
    }
    ~LoopbackServer() {
        server.stop();
        thread.join();
    }
    LoopbackServer(LoopbackServer const&) = delete;
    LoopbackServer& operator=(LoopbackServer const&) = delete;

    // The answer to "/submitHighscore".
    void answer(int status, std::string body) {
        std::lock_guard lock(mutex);
        uploadStatus = status;
        uploadBody = std::move(body);
    }
    // The answer to "/latest_version.txt".
    void answerVersion(int status, std::string body) {
        std::lock_guard lock(mutex);
        versionStatus = status;
        versionBody = std::move(body);
    }
    std::vector<httplib::Request> requests() {
        std::lock_guard lock(mutex);
        return received;
    }
    // Waits until `count` requests have arrived; a failure that says how many
    // came when they did not within the limit.
    ::testing::AssertionResult waitForRequests(size_t count, std::chrono::seconds limit = serverWaitLimit) {
        std::unique_lock lock(mutex);
        if (arrived.wait_for(lock, limit, [&] { return received.size() >= count; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << received.size() << " of " << count << " requests reached the server within "
                                             << limit.count() << " s";
    }
    int getPort() const { return port; }
    ServerSettings settings() const { return {"127.0.0.1", uint16_t(port), testKey, "https://example.org/get"}; }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable arrived;
    int uploadStatus = 200;
    std::string uploadBody = "OK";
    int versionStatus = 200;
    std::string versionBody = "1.9.1";
    std::vector<httplib::Request> received;
};

}  // namespace vorrak::testing
