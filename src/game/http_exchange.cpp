#include "game/http_exchange.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "engine/frame_lock.h"

namespace vorrak::http {

namespace {

// Ends the client's exchange when the deadline passes or the stop flag is set:
// the client shuts its socket down, which makes the blocked read or write of
// the exchange fail at once. The watchdog is joined before the client goes.
class Watchdog {
public:
    Watchdog(httplib::Client& client, std::chrono::milliseconds limit, std::atomic<bool> const* stop)
        : thread([this, &client, limit, stop] { watch(client, limit, stop); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        wake.notify_all();
        thread.join();
    }
    Watchdog(Watchdog const&) = delete;
    Watchdog& operator=(Watchdog const&) = delete;

private:
    void watch(httplib::Client& client, std::chrono::milliseconds limit, std::atomic<bool> const* stop) {
        using namespace std::chrono_literals;
        auto const deadline = std::chrono::steady_clock::now() + limit;
        std::unique_lock lock(mutex);
        while (!finished) {
            bool const late = std::chrono::steady_clock::now() >= deadline;
            if (late || (stop && stop->load())) {
                // Repeated until the exchange is over: a stop that falls into the
                // connection is applied as soon as the socket exists.
                lock.unlock();
                client.stop();
                lock.lock();
            }
            wake.wait_for(lock, 50ms, [this] { return finished; });
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::thread thread;  // last: started once the rest is made
};

}  // namespace

std::optional<Answer> exchange(ServerSettings const& settings, Request const& request) {
    if (!settings.hasServer()) return std::nullopt;
    if (request.stop && request.stop->load()) return std::nullopt;
    return waitUnlocked([&]() -> std::optional<Answer> {
        httplib::Client client(settings.host, settings.port);
        client.set_follow_location(true);
        client.set_connection_timeout(connectTimeout.count());
        client.set_read_timeout(request.readTimeout.count());
        client.set_write_timeout(request.writeTimeout.count());

        httplib::Request sent;
        sent.method = request.method;
        sent.path = request.path;
        for (auto const& [name, value] : request.headers) sent.headers.emplace(name, value);
        if (!request.contentType.empty()) sent.headers.emplace("Content-Type", request.contentType);
        sent.body = request.body;
        // The status arrives before the body: kept, so an answer whose body is
        // too long still tells whether the server took the request.
        int status = 0;
        sent.response_handler = [&status](httplib::Response const& response) {
            status = response.status;
            return true;
        };
        std::string body;
        bool cut = false;
        sent.content_receiver = [&body, &cut](char const* data, size_t length, uint64_t, uint64_t) {
            if (body.size() + length > maxBodySize) {
                body.append(data, maxBodySize - body.size());
                cut = true;
                return false;  // the rest is not read
            }
            body.append(data, length);
            return true;
        };

        httplib::Result result = [&] {
            Watchdog watchdog(client, request.wholeTimeout, request.stop);
            return client.send(sent);
        }();
        if (result) return Answer{result->status, std::move(body), false};
        if (cut && status != 0) return Answer{status, std::move(body), true};
        return std::nullopt;
    });
}

}  // namespace vorrak::http
