#include "game/http_exchange.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include "engine/frame_lock.h"
#include "engine/log.h"
#include "game/name_lookup.h"

namespace vorrak::http {

namespace {

using Clock = std::chrono::steady_clock;

// Ends the client's exchange when the deadline passes or the stop flag is set:
// the client shuts its socket down, which makes the blocked read or write of
// the exchange fail at once. The watchdog is joined before the client goes.
class Watchdog {
public:
    Watchdog(httplib::ClientImpl& client, Clock::time_point deadline, std::atomic<bool> const* stop)
        : thread([this, &client, deadline, stop] { watch(client, deadline, stop); }) {}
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
    void watch(httplib::ClientImpl& client, Clock::time_point deadline, std::atomic<bool> const* stop) {
        using namespace std::chrono_literals;
        std::unique_lock lock(mutex);
        while (!finished) {
            bool const late = Clock::now() >= deadline;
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

// A location longer than this is not followed: no address of the game's
// server comes near it.
constexpr size_t maxLocationSize = 2048;

// How often a connection that is still under way looks at the stop flag and
// the deadline.
constexpr std::chrono::milliseconds stepWait{10};

bool ended(std::atomic<bool> const* stop, Clock::time_point deadline) {
    return (stop && stop->load()) || Clock::now() >= deadline;
}

// A connection to one address, given up when the stop flag is set, the deadline
// passes or the connection time-out runs out; -1 then. The socket is handed
// back in blocking mode, as the HTTP client reads it.
int connectTo(addrinfo const& address, std::atomic<bool> const* stop, Clock::time_point deadline) {
    int const handle = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (handle < 0) return -1;
    auto const giveUp = [handle] {
        ::close(handle);
        return -1;
    };
    if (::connect(handle, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) return giveUp();
        auto const limit = std::min(deadline, Clock::now() + connectTimeout);
        for (;;) {
            if ((stop && stop->load()) || Clock::now() >= limit) return giveUp();
            pollfd ready{handle, POLLOUT, 0};
            int const n = ::poll(&ready, 1, int(stepWait.count()));
            if (n > 0) break;
            if (n < 0 && errno != EINTR) return giveUp();
        }
        int failure = 0;
        socklen_t size = sizeof failure;
        if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, &failure, &size) != 0 || failure != 0) return giveUp();
    }
    int const flags = ::fcntl(handle, F_GETFL);
    if (flags < 0 || ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) return giveUp();
    return handle;
}

// The plain HTTP client with a lookup and a connection of our own, which end
// at once on the stop flag or the deadline. The client's own would block its
// stop() for as long as they take (it holds its socket lock meanwhile).
class StoppableClient final : public httplib::ClientImpl {
public:
    StoppableClient(std::string const& host, uint16_t port, Clock::time_point deadline, std::atomic<bool> const* stop)
        : ClientImpl(host, port), deadline(deadline), stop(stop) {}

private:
    bool create_and_connect_socket(Socket& socket, httplib::Error& error) override {
        AddressList const addresses = lookUpAddresses(host_, uint16_t(port_), stop, deadline);
        for (addrinfo const* address = addresses.get(); address && !ended(stop, deadline); address = address->ai_next) {
            int const handle = connectTo(*address, stop, deadline);
            if (handle >= 0) {
                socket.sock = handle;
                return true;
            }
        }
        error = (stop && stop->load()) ? httplib::Error::Canceled : httplib::Error::Connection;
        return false;
    }

    Clock::time_point const deadline;
    std::atomic<bool> const* const stop;
};

// The client for one hop. A secure hop (only ever reached by a redirection of
// the version check) connects through the TLS client, which cannot be stopped
// while it connects: its name is looked up here, stoppably, and its connection
// is bounded by the connection time-out. Nothing when the lookup fails or stops.
std::unique_ptr<httplib::ClientImpl> clientFor(Origin const& origin, Clock::time_point deadline,
                                               std::atomic<bool> const* stop) {
    if (origin.scheme != "https") return std::make_unique<StoppableClient>(origin.host, origin.port, deadline, stop);
    AddressList const addresses = lookUpAddresses(origin.host, origin.port, stop, deadline);
    if (!addresses) return nullptr;
    char numeric[NI_MAXHOST];
    if (getnameinfo(addresses->ai_addr, addresses->ai_addrlen, numeric, sizeof numeric, nullptr, 0, NI_NUMERICHOST) != 0)
        return nullptr;
    auto client = std::make_unique<httplib::SSLClient>(origin.host, origin.port);
    client->set_hostname_addr_map({{origin.host, numeric}});
    return client;
}

}  // namespace

std::string Origin::text() const {
    bool const v6 = host.find(':') != std::string::npos;
    return fmt::format("{}://{}{}{}:{}", scheme, v6 ? "[" : "", host, v6 ? "]" : "", port);
}

std::optional<Hop> nextHop(Origin const& from, std::string const& currentPath, std::string const& location) {
    if (location.empty() || location.size() > maxLocationSize) return std::nullopt;
    for (char c : location) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return std::nullopt;  // no spaces or controls in an address
    }
    std::string_view rest = location;
    if (auto const hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);

    Hop hop{from, {}};
    std::string_view authority;
    bool hasAuthority = false;
    if (auto const colon = rest.find("://"); colon != std::string_view::npos && rest.find('/') > colon) {
        std::string scheme(rest.substr(0, colon));
        for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (scheme != "http" && scheme != "https") return std::nullopt;
        hop.origin.scheme = scheme;
        hop.origin.port = scheme == "https" ? 443 : 80;
        rest.remove_prefix(colon + 3);
        hasAuthority = true;
    } else if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        hop.origin.port = hop.origin.scheme == "https" ? 443 : 80;
        hasAuthority = true;
    }
    if (hasAuthority) {
        auto const end = rest.find_first_of("/?");
        authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
        if (authority.find('@') != std::string_view::npos) return std::nullopt;  // no user names in the game's addresses
        std::string_view portText;
        if (authority.starts_with("[")) {
            auto const close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            hop.origin.host = std::string(authority.substr(1, close - 1));
            auto const after = authority.substr(close + 1);
            if (!after.empty()) {
                if (!after.starts_with(":")) return std::nullopt;
                portText = after.substr(1);
            }
        } else {
            auto const colon = authority.find(':');
            hop.origin.host = std::string(authority.substr(0, colon));
            if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
        }
        if (hop.origin.host.empty()) return std::nullopt;
        for (char& c : hop.origin.host) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (!portText.empty()) {
            unsigned port = 0;
            auto const [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
            if (error != std::errc{} || end != portText.data() + portText.size() || port == 0 || port > 65535) {
                return std::nullopt;
            }
            hop.origin.port = uint16_t(port);
        }
        hop.path = std::string(rest);
        // Put in front in place: GCC 12 warns of a false overflow in "/" + text at -O2.
        if (hop.path.empty() || hop.path.front() == '?') hop.path.insert(hop.path.begin(), '/');
    } else if (rest.starts_with("/")) {
        hop.path = std::string(rest);
    } else {
        // Relative to the folder of the path just asked for.
        std::string_view const base = std::string_view(currentPath).substr(0, currentPath.find('?'));
        auto const slash = base.rfind('/');
        hop.path = (slash == std::string_view::npos ? std::string("/") : std::string(base.substr(0, slash + 1))) +
                   std::string(rest);
    }
    return hop;
}

std::optional<Answer> exchange(ServerSettings const& settings, Request const& request) {
    if (!settings.hasServer()) return std::nullopt;
    if (request.stop && request.stop->load()) return std::nullopt;
    return waitUnlocked([&]() -> std::optional<Answer> {
        // One deadline for the whole exchange, however many hops it takes.
        auto const deadline = Clock::now() + request.wholeTimeout;
        Origin const home{"http", settings.host, settings.port};
        Hop hop{home, request.path};
        std::string method = request.method;
        std::string payload = request.body;
        auto headers = request.headers;
        std::string contentType = request.contentType;

        for (int hops = 0;; ++hops) {
            if (request.stop && request.stop->load()) return std::nullopt;
            if (Clock::now() >= deadline) return std::nullopt;
            // Each hop has a client of its own under the same watchdog rules, so
            // no redirection escapes the deadline or the stop flag.
            auto const made = clientFor(hop.origin, deadline, request.stop);
            if (!made) return std::nullopt;
            httplib::ClientImpl& client = *made;
            client.set_follow_location(false);
            client.set_connection_timeout(connectTimeout.count());
            client.set_read_timeout(request.readTimeout.count());
            client.set_write_timeout(request.writeTimeout.count());

            httplib::Request sent;
            sent.method = method;
            sent.path = hop.path;
            for (auto const& [name, value] : headers) sent.headers.emplace(name, value);
            if (!contentType.empty()) sent.headers.emplace("Content-Type", contentType);
            sent.body = payload;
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
                Watchdog watchdog(client, deadline, request.stop);
                return client.send(sent);
            }();
            if (!result) {
                if (cut && status != 0) return Answer{status, std::move(body), true};
                return std::nullopt;
            }
            int const code = result->status;
            bool const redirection = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
            if (!redirection || !result->has_header("Location")) return Answer{code, std::move(body), false};

            if (hops == maxRedirects) {
                writeLogf(LogLevel::WARNING, "Server exchange stopped after {} redirections", maxRedirects);
                return std::nullopt;
            }
            auto const next = nextHop(hop.origin, hop.path, result->get_header_value("Location"));
            if (!next) {
                writeLog(LogLevel::WARNING, "Server redirection to an unreadable address not followed");
                return Answer{code, std::move(body), false};
            }
            if (code == 303 && method != "GET" && method != "HEAD") {
                method = "GET";
                payload.clear();
                headers.clear();
                contentType.clear();
            }
            // What the request carries of its own (the upload's key and its body)
            // goes only to the server the player configured.
            bool const carries = !payload.empty() || !headers.empty();
            if (carries && next->origin != home) {
                writeLogf(LogLevel::WARNING, "Server redirection to another server ({}) not followed",
                          logExcerpt(next->origin.text(), 200));
                return Answer{code, std::move(body), false};
            }
            hop = *next;
        }
    });
}

}  // namespace vorrak::http
