#include "game/name_lookup.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace vorrak::http {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for a lookup looks at the stop flag, which has no signal of
// its own. The lookup's end and the deadline wake the wait at once.
constexpr std::chrono::milliseconds stopCheck{10};

// Everything a lookup thread touches, shared by the thread and the wait.
struct PendingLookup {
    std::string host;
    std::string service;
    addrinfo hints{};
    BlockingLookup lookup;

    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;  // under `mutex`, as is `found`
    AddressList found;
};

}  // namespace

AddressList lookUpAddresses(std::string const& host, uint16_t port, std::atomic<bool> const* stop,
                            Clock::time_point deadline, BlockingLookup const& lookup) {
    std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* numeric = nullptr;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &numeric) == 0) return AddressList(numeric);
    if ((stop && stop->load()) || Clock::now() >= deadline) return nullptr;

    auto pending = std::make_shared<PendingLookup>();
    pending->host = host;
    pending->service = std::move(service);
    pending->hints = hints;
    pending->hints.ai_flags = AI_NUMERICSERV;
    pending->lookup = lookup;
    try {
        std::thread([pending] {
            addrinfo* list = nullptr;
            int const status =
                pending->lookup(pending->host.c_str(), pending->service.c_str(), &pending->hints, &list);
            std::lock_guard lock(pending->mutex);
            // Kept in the block: freed with it when the wait already let go.
            if (status == 0) pending->found.reset(list);
            pending->finished = true;
            pending->ended.notify_all();
        }).detach();
    } catch (std::system_error const&) {
        return nullptr;  // no thread to be had: as a failed lookup
    }

    std::unique_lock lock(pending->mutex);
    while (!pending->finished) {
        if ((stop && stop->load()) || Clock::now() >= deadline) return nullptr;
        pending->ended.wait_until(lock, std::min(deadline, Clock::now() + stopCheck));
    }
    return std::move(pending->found);
}

}  // namespace vorrak::http
