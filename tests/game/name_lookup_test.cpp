// The look-up of the server's name: answered, failed, or still running when the
// exchange is stopped or its deadline passes. A stand-in for the system's
// look-up holds its answer back until the test lets it go, so no case depends
// on a name server (there is none on the test machines) or on the machine's speed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "game/name_lookup.h"

namespace {

using LookupClock = std::chrono::steady_clock;
using vorrak::http::lookUpAddresses;

// A look-up that answers 127.0.0.1 (or `failure`) once opened, and records
// what it was asked. Like the system's, it refuses a name it is told to take
// as a numeric address. Shared with the look-up's thread, which may outlive the test's wait.
struct HeldLookup {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool asked = false;
    bool answered = false;
    int failure = 0;
    std::string host, service;
    int family = -1, socketType = -1, flags = -1;

    void letGo() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    bool wasAnswered() {
        std::lock_guard lock(mutex);
        return answered;
    }
};

vorrak::http::BlockingLookup heldBy(std::shared_ptr<HeldLookup> const& held, std::atomic<bool>* stopOnAsk = nullptr) {
    return [held, stopOnAsk](char const* host, char const* service, addrinfo const* hints, addrinfo** found) {
        std::unique_lock lock(held->mutex);
        held->asked = true;
        held->host = host;
        held->service = service;
        held->family = hints->ai_family;
        held->socketType = hints->ai_socktype;
        held->flags = hints->ai_flags;
        held->changed.notify_all();
        // The stop comes while the look-up is under way, as a quit does.
        if (stopOnAsk) stopOnAsk->store(true);
        held->changed.wait(lock, [&] { return held->open; });
        held->answered = true;
        if (held->failure != 0) return held->failure;
        in6_addr parsed{};
        if ((hints->ai_flags & AI_NUMERICHOST) != 0 && inet_pton(AF_INET, host, &parsed) != 1 &&
            inet_pton(AF_INET6, host, &parsed) != 1)
            return EAI_NONAME;
        addrinfo numeric{};
        numeric.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        numeric.ai_socktype = SOCK_STREAM;
        return getaddrinfo("127.0.0.1", service, &numeric, found);
    };
}

// The block a look-up thread shares with the wait is freed once both let go:
// the stand-in's copy of `held` goes with it. Bounded, so a leak fails rather than hangs.
bool lookupBlockFreed(std::shared_ptr<HeldLookup> const& held) {
    for (int i = 0; i < 3000 && held.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return held.use_count() == 1;
}

std::string firstAddressText(addrinfo const* address) {
    if (!address || address->ai_family != AF_INET) return {};
    auto const* in = reinterpret_cast<sockaddr_in const*>(address->ai_addr);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    return fmt::format("{}:{}", text, ntohs(in->sin_port));
}

TEST(NameLookup, AnAnswerOrAFailureOfTheLookupIsWhatTheWaitGives) {
    struct Case {
        char const* what;
        int failure;
        std::string addresses;
    };
    Case const cases[] = {
        {"answered", 0, "127.0.0.1:8080"},
        {"no such name", EAI_NONAME, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto held = std::make_shared<HeldLookup>();
        held->failure = c.failure;
        held->letGo();
        auto const found =
            lookUpAddresses("scores.example.org", 8080, nullptr, LookupClock::now() + std::chrono::seconds(60), heldBy(held));
        EXPECT_EQ(firstAddressText(found.get()), c.addresses);
        std::unique_lock lock(held->mutex);
        EXPECT_EQ(held->host, "scores.example.org");
        EXPECT_EQ(held->service, "8080");
        EXPECT_EQ(held->family, AF_UNSPEC);
        EXPECT_EQ(held->socketType, SOCK_STREAM);
        EXPECT_EQ(held->flags, AI_NUMERICSERV) << "a name is resolved; only the port is a number";
        lock.unlock();
        EXPECT_TRUE(lookupBlockFreed(held));
    }
}

TEST(NameLookup, ANumericAddressIsNotLookedUp) {
    for (char const* address : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(address);
        auto held = std::make_shared<HeldLookup>();
        auto const found = lookUpAddresses(address, 80, nullptr, LookupClock::now() + std::chrono::seconds(60), heldBy(held));
        EXPECT_NE(found, nullptr);
        std::lock_guard lock(held->mutex);
        EXPECT_FALSE(held->asked);
    }
}

// The system's own look-up resolves a name (the machine's own, which needs no
// name server), on the port asked for.
TEST(NameLookup, TheSystemsLookupResolvesAName) {
    auto const found = lookUpAddresses("localhost", 8080, nullptr, LookupClock::now() + std::chrono::seconds(60));
    ASSERT_NE(found, nullptr) << "localhost was not resolved";
    for (addrinfo const* a = found.get(); a; a = a->ai_next) {
        EXPECT_EQ(a->ai_socktype, SOCK_STREAM);
        ASSERT_TRUE(a->ai_family == AF_INET || a->ai_family == AF_INET6) << a->ai_family;
        uint16_t const port = a->ai_family == AF_INET ? reinterpret_cast<sockaddr_in const*>(a->ai_addr)->sin_port
                                                      : reinterpret_cast<sockaddr_in6 const*>(a->ai_addr)->sin6_port;
        EXPECT_EQ(ntohs(port), 8080);
    }
}

// The stop flag and the deadline end the wait while the look-up still runs: it
// answers only after the wait has given up (no addresses), and the block it
// shares is freed when it ends. A wait that held on for the look-up would only
// end when the guard below lets the look-up go, 30 s later, with its addresses.
TEST(NameLookup, TheStopFlagAndTheDeadlineEndTheWaitBeforeTheLookupAnswers) {
    struct Case {
        char const* what;
        bool stopped;
        std::chrono::milliseconds deadline;
    };
    Case const cases[] = {
        {"stopped while looking up", true, std::chrono::milliseconds(60'000)},
        {"deadline passed while looking up", false, std::chrono::milliseconds(200)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto held = std::make_shared<HeldLookup>();
        std::atomic<bool> stop{false};
        std::thread guard([held] {
            std::unique_lock lock(held->mutex);
            held->changed.wait_for(lock, std::chrono::seconds(30), [&] { return held->open; });
            held->open = true;
            held->changed.notify_all();
        });
        auto const found = lookUpAddresses("scores.example.org", 80, &stop, LookupClock::now() + c.deadline,
                                           heldBy(held, c.stopped ? &stop : nullptr));
        bool const answeredFirst = held->wasAnswered();
        held->letGo();
        guard.join();
        EXPECT_EQ(found, nullptr);
        EXPECT_FALSE(answeredFirst);
        EXPECT_TRUE(lookupBlockFreed(held));
    }
}

}  // namespace
