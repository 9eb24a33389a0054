// The highscore upload and the update check against a loopback server that
// accepts, refuses, answers an error page, or never answers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "creatures/trait_table.h"
#include "game/highscore.h"
#include "game/highscore_upload.h"
#include "game/http_exchange.h"
#include "game/update_check.h"
#include "platform/message_box.h"
#include "game/loopback_server.h"
#include "support/test_support.h"

using vorrak::QuestLog;
using vorrak::ServerSettings;
using vorrak::testing::LogCapture;
using vorrak::testing::TempDir;
using vorrak::testing::writeFile;
using vorrak::testing::LoopbackServer;
using vorrak::testing::testKey;
namespace highscore = vorrak::highscore;

namespace {


// A socket that accepts connections (through its backlog) and never says a word.
class SilentServer {
public:
    SilentServer() {
        socketHandle = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socketHandle, 8);
        socklen_t length = sizeof address;
        ::getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socketHandle); }
    ServerSettings settings() const { return {"127.0.0.1", port, testKey, ""}; }

private:
    int socketHandle = -1;
    uint16_t port = 0;
};

// A server that takes every request and then trickles its answer, one byte of
// a header line every 100 ms, so no read ever waits long enough for a read
// time-out. It serves for at most 30 s, on 127.0.0.1 only.
class TrickleServer {
public:
    TrickleServer() {
        socketHandle = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socketHandle, 8);
        socklen_t length = sizeof address;
        ::getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { serve(); });
    }
    ~TrickleServer() {
        stopping = true;
        thread.join();
        ::close(socketHandle);
    }
    ServerSettings settings() const { return {"127.0.0.1", port, testKey, ""}; }
    uint16_t getPort() const { return port; }
    int connections() const { return accepted.load(); }

private:
    void serve() {
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Each client gets the answer from its first byte, however late it came.
        std::vector<std::pair<int, size_t>> clients;  // socket, bytes sent
        std::string const trickle = "HTTP/1.1 200 OK\r\nX-Slow: " + std::string(1000, 'a');
        while (!stopping && std::chrono::steady_clock::now() < end) {
            pollfd waiting{socketHandle, POLLIN, 0};
            if (::poll(&waiting, 1, 100) > 0) {
                clients.emplace_back(::accept(socketHandle, nullptr, nullptr), 0);
                ++accepted;
            }
            char request[4096];
            for (auto const& client : clients) (void)::recv(client.first, request, sizeof request, MSG_DONTWAIT);
            for (auto& [client, sent] : clients) {
                (void)::send(client, &trickle[sent % trickle.size()], 1, MSG_NOSIGNAL);
                ++sent;
            }
        }
        for (auto const& client : clients) ::close(client.first);
    }

    int socketHandle = -1;
    uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> accepted{0};
    std::thread thread;
};

// Answers "/submitHighscore" and "/latest_version.txt" with a redirection to
// `location`, and takes what arrives under "/moved/" with a 200.
class RedirectingServer {
public:
    explicit RedirectingServer(int status = 307) {
        auto redirect = [this, status](httplib::Request const&, httplib::Response& response) {
            std::lock_guard lock(mutex);
            response.set_redirect(location, status);
        };
        server.Post("/submitHighscore", redirect);
        server.Get("/latest_version.txt", redirect);
        auto take = [this](httplib::Request const& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            moved.push_back(request);
            response.set_content(request.method == "GET" ? "1.9.1" : "OK", "text/plain");
        };
        server.Post("/moved/.*", take);
        server.Get("/moved/.*", take);
        port = uint16_t(server.bind_to_any_port("127.0.0.1"));
        thread = std::thread([this] { server.listen_after_bind(); });
        // Running before anyone can stop it (see LoopbackServer).
        EXPECT_TRUE(vorrak::testing::holdsWithin([this] { return server.is_running(); }))
            << "the redirecting server did not start";
    }
    ~RedirectingServer() {
        server.stop();
        thread.join();
    }
    void redirectTo(std::string target) {
        std::lock_guard lock(mutex);
        location = std::move(target);
    }
    std::vector<httplib::Request> received() {
        std::lock_guard lock(mutex);
        return moved;
    }
    ServerSettings settings() const { return {"127.0.0.1", port, testKey, ""}; }

private:
    httplib::Server server;
    std::thread thread;
    uint16_t port = 0;
    std::mutex mutex;
    std::string location = "/moved/here";
    std::vector<httplib::Request> moved;
};

// A listener whose queue of connections is full and never taken: the next
// connection to it hangs in its handshake until the caller gives up, as one to
// an unreachable leaderboard does.
class FullServer {
public:
    FullServer() {
        socketHandle = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socketHandle, 0);
        socklen_t length = sizeof address;
        ::getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        for (int& filler : fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            (void)::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the handshakes of the fillers end
    }
    ~FullServer() {
        for (int filler : fillers) ::close(filler);
        ::close(socketHandle);
    }
    ServerSettings settings(std::string host = "127.0.0.1") const { return {std::move(host), port, testKey, ""}; }

private:
    int socketHandle = -1;
    std::array<int, 3> fillers{};
    uint16_t port = 0;
};

// A port on which nothing listens: bound, then released.
uint16_t refusingPort() {
    int const handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(handle);
    return ntohs(address.sin_port);
}

QuestLog sampleRun() {
    std::array<uint8_t, 16> id{};
    for (int i = 0; i < 16; ++i) id[i] = uint8_t(0xA0 + i);
    std::string record(id.begin(), id.end());
    auto le16 = [](size_t n) { return std::string{char(n & 0xFF), char(n >> 8)}; };
    auto text = [&](std::string const& t) { return le16(t.size()) + t; };
    record += text("Ann \"the\" Bold\\") + text("line\nbreak") + text("Slain by a rat") + char(2);
    for (int i = 0; i < 20; ++i) {
        uint32_t value = 0;
        if (i == QuestLog::MONSTERS_DEFEATED) value = 40;
        if (i == QuestLog::LEVELS_GAINED) value = 3;
        if (i == QuestLog::DEEPEST_DUNGEON_LEVEL) value = 5;
        if (i == QuestLog::TOTAL_GOLD_FOUND) value = 700;
        if (i == QuestLog::TURNS_SURVIVED) value = 1234;
        if (i == QuestLog::STAFF_PIECES_FOUND) value = 1;
        record += std::string{char(value & 0xFF), char(value >> 8 & 0xFF), 0, 0};
    }
    record += std::string{0, 2, 0, char(TraitID::STRONG), char(TraitID::COMBAT_EXPERTISE)};
    auto in = FileInputStream::fromBytes(record);
    return QuestLog::read(*in);
}

std::string unhex(std::string const& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

class Online : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initializeTraits(); }
    void SetUp() override { vorrak::platform::setMessageBoxesEnabled(false); }
};

}  // namespace

TEST_F(Online, TheRunAsOneLineOfEscapedJson) {
    QuestLog const run = sampleRun();
    // F = min(20, 40) = 20, E = 3 * 10 = 30, D = 100, G = min(40, 14) = 14.
    ASSERT_EQ(run.computeScore(), 164);
    auto const colour = *getTraitTypeColour(traitDefinitions[TraitID::STRONG].getType());
    std::string const group = std::to_string(colour.r) + ":" + std::to_string(colour.g) + ":" + std::to_string(colour.b);
    std::string const expected =
        "{\"game_version\": \"1.9.1\", \"uuid\": \"a0a1a2a3a4a5a6a7a8a9aaabacadaeaf\", \"score\": \"164\", "
        "\"comment\": \"line\\u000abreak\", \"rod\": \"Slain by a rat\", \"name\": \"Ann \\\"the\\\" Bold\\\\\", "
        "\"staff_pieces_found\": \"1\", \"levels_gained\": \"3\", \"turns_survived\": \"1234\", "
        "\"monsters_destroyed\": \"40\", \"gold_found\": \"700\", \"dungeon_level\": \"5\", "
        "\"rank\": \"GOBLIN_WORG_RIDER\", \"os\": \"" + std::string(SDL_GetPlatform()) + "\", "
        "\"nr_of_players\": \"2\", \"traits\": \"STRONG:" + group + ",COMBAT_EXPERTISE:" + group + "\"}";
    EXPECT_EQ(highscore::highscoreJson(run), expected);

    QuestLog plain;
    std::string const json = highscore::highscoreJson(plain);
    EXPECT_EQ(json.substr(json.size() - 13), "\"traits\": \"\"}");
    EXPECT_NE(json.find("\"score\": \"0\""), std::string::npos);
    EXPECT_NE(json.find("\"rank\": \"GIANT_MAGGOT\""), std::string::npos);
    EXPECT_EQ(json.find('\n'), std::string::npos);
}

// Every byte below a space is written as a \u escape, the space and all above it as themselves
// (apart from the quote and the backslash).
TEST_F(Online, ControlBytesAreEscapedUpToTheSpace) {
    struct Case {
        std::string text;
        std::string json;
    } const cases[] = {
        {std::string(1, '\0'), "\\u0000"}, {"\x01", "\\u0001"}, {"\x1f", "\\u001f"},
        {" ", " "},                         {"!", "!"},          {"\x7f", "\x7f"},
        {"\"", "\\\""},                     {"\\", "\\\\"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(highscore::escapeJson(c.text), c.json);
    }
}

TEST_F(Online, ChecksumAndScrambling) {
    EXPECT_EQ(highscore::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(highscore::crc32(""), 0u);
    // A key of 15 characters: byte 15 is scrambled with key byte 0 again.
    std::string const key = "123456789" + std::string(testKey);
    std::string const text(100, 'x');
    std::string const body = highscore::scrambleToHex(text, key);
    ASSERT_EQ(body.size(), 200u);
    EXPECT_EQ(body.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(body.substr(0, 2), body.substr(30, 2));
    EXPECT_NE(body.substr(0, 2), body.substr(2, 2));
    EXPECT_EQ(body.substr(0, 2), "49");  // 'x' ^ '1'
}

TEST_F(Online, AnAcceptedUploadAndWhatTheServerReceives) {
    LoopbackServer server;
    QuestLog const run = sampleRun();
    LogCapture log;
    EXPECT_TRUE(highscore::submitHighscore(run, server.settings()));
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Submitted highscore to the leaderboards!"));

    auto const requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    httplib::Request const& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.get_header_value("Content-Type"), "application/octet-stream");
    std::string const json = highscore::highscoreJson(run);
    std::string const crc = std::to_string(highscore::crc32(json));
    EXPECT_EQ(request.get_header_value("key"), crc);
    EXPECT_EQ(request.body.size(), 2 * json.size());
    // Unscrambled with the key text, the body is the JSON text again.
    std::string const key = crc + testKey;
    std::string text = unhex(request.body);
    for (size_t j = 0; j < text.size(); ++j) text[j] = char(text[j] ^ key[j % key.size()]);
    EXPECT_EQ(text, json);
    // The key text is a secret: no log line carries it.
    for (auto const& line : log.lines()) EXPECT_EQ(line.text.find(testKey), std::string::npos) << line.text;
}

TEST_F(Online, UploadFailures) {
    LoopbackServer server;
    QuestLog const run = sampleRun();
    struct Case {
        int status;
        char const* body;
        char const* warning;
    };
    Case const cases[] = {
        {404, "no such board", "Failed to upload highscore 404 (no such board)"},
        {201, "", "Failed to upload highscore 201 ()"},
        {500, "<html>oops</html>", "Failed to upload highscore 500 (<html>oops</html>)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.status);
        server.answer(c.status, c.body);
        LogCapture log;
        EXPECT_FALSE(highscore::submitHighscore(run, server.settings()));
        EXPECT_TRUE(log.contains(LogLevel::WARNING, c.warning));
    }

    LogCapture log;
    EXPECT_FALSE(highscore::submitHighscore(run, {"127.0.0.1", refusingPort(), testKey, ""}));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Failed to upload highscore (server is not responding)"));
    EXPECT_FALSE(highscore::submitHighscore(run, {"", 80, testKey, ""}));
    EXPECT_FALSE(highscore::submitHighscore(run, {"127.0.0.1", 80, "", ""}));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Failed to upload highscore (no server configured)"));
}

TEST_F(Online, AServerThatNeverAnswersCostsOneReadTimeOut) {
    SilentServer server;
    LogCapture log;
    auto const start = std::chrono::steady_clock::now();
    EXPECT_FALSE(highscore::submitHighscore(sampleRun(), server.settings()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Failed to upload highscore (server is not responding)"));
}

// A server that trickles its answer never holds an exchange past its whole
// deadline, however short each wait between bytes.
TEST_F(Online, ATrickledAnswerEndsAtTheDeadlineOfTheWholeExchange) {
    TrickleServer server;
    vorrak::http::Request request;
    request.method = "GET";
    request.path = "/latest_version.txt";
    request.readTimeout = std::chrono::seconds(3);
    request.wholeTimeout = std::chrono::milliseconds(1500);
    auto const start = std::chrono::steady_clock::now();
    EXPECT_FALSE(vorrak::http::exchange(server.settings(), request));
    auto const took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1400));
    EXPECT_LT(took, std::chrono::seconds(5));
    // Every exchange of the game has such a deadline.
    EXPECT_LE(highscore::uploadTimeout, std::chrono::seconds(10));
    EXPECT_LE(vorrak::updateCheckTimeout, std::chrono::seconds(6));
}

// A redirection to another server that trickles its answer is followed (the
// version check carries nothing of the player's), but the next hop stays
// under the exchange's one deadline and its stop flag.
TEST_F(Online, ARedirectedExchangeKeepsItsDeadlineAndStopFlag) {
    struct Case {
        char const* what;
        std::chrono::milliseconds whole;
        std::chrono::milliseconds stopAfter;  // zero: never stopped
        std::chrono::milliseconds atLeast, below;
    };
    using std::chrono::milliseconds;
    Case const cases[] = {
        {"deadline", milliseconds(1500), milliseconds(0), milliseconds(1400), milliseconds(5000)},
        {"stop flag", milliseconds(60'000), milliseconds(600), milliseconds(550), milliseconds(2500)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TrickleServer slow;
        RedirectingServer first(302);
        first.redirectTo(fmt::format("http://127.0.0.1:{}/latest_version.txt", slow.getPort()));
        std::atomic<bool> stop{false};
        vorrak::http::Request request;
        request.method = "GET";
        request.path = "/latest_version.txt";
        request.readTimeout = std::chrono::seconds(3);
        request.wholeTimeout = c.whole;
        request.stop = &stop;
        std::thread stopper;
        if (c.stopAfter.count() > 0) {
            stopper = std::thread([&stop, after = c.stopAfter] {
                std::this_thread::sleep_for(after);
                stop = true;
            });
        }
        auto const start = std::chrono::steady_clock::now();
        EXPECT_FALSE(vorrak::http::exchange(first.settings(), request));
        auto const took = std::chrono::steady_clock::now() - start;
        if (stopper.joinable()) stopper.join();
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, c.below);
        EXPECT_EQ(slow.connections(), 1);  // the redirection was followed
    }
}

// The upload's key header and body go only to the configured server: a
// redirection within it is followed with both, one to another server is not
// (logged), and a loop ends after a few hops.
TEST_F(Online, AnUploadFollowsRedirectionsOnlyWithinItsServer) {
    RedirectingServer server;
    server.redirectTo("/moved/submitHighscore");
    EXPECT_TRUE(highscore::submitHighscore(sampleRun(), server.settings()));
    auto const within = server.received();
    ASSERT_EQ(within.size(), 1u);
    EXPECT_EQ(within[0].method, "POST");
    EXPECT_TRUE(within[0].has_header("key"));
    EXPECT_FALSE(within[0].body.empty());

    RedirectingServer elsewhere;
    server.redirectTo(fmt::format("http://127.0.0.1:{}/moved/submitHighscore", elsewhere.settings().port));
    {
        LogCapture log;
        EXPECT_FALSE(highscore::submitHighscore(sampleRun(), server.settings()));
        EXPECT_TRUE(elsewhere.received().empty());
        EXPECT_TRUE(log.contains(LogLevel::WARNING, fmt::format("Server redirection to another server "
                                                                "(http://127.0.0.1:{}) not followed",
                                                                elsewhere.settings().port)));
        EXPECT_TRUE(log.contains(LogLevel::WARNING, "Failed to upload highscore 307 ()"));
        for (auto const& line : log.lines()) EXPECT_EQ(line.text.find(testKey), std::string::npos) << line.text;
    }
    // The version check carries nothing of the player's: it may go elsewhere.
    vorrak::latestVersion.clear();
    server.redirectTo(fmt::format("http://127.0.0.1:{}/moved/latest_version.txt", elsewhere.settings().port));
    EXPECT_FALSE(vorrak::checkForUpdates(server.settings()));  // the same version
    EXPECT_EQ(elsewhere.received().size(), 1u);

    server.redirectTo("/submitHighscore");
    LogCapture loop;
    EXPECT_FALSE(highscore::submitHighscore(sampleRun(), server.settings()));
    EXPECT_TRUE(loop.contains(LogLevel::WARNING, "Server exchange stopped after 5 redirections"));
    EXPECT_TRUE(loop.contains(LogLevel::WARNING, "Failed to upload highscore (server is not responding)"));
}

TEST_F(Online, WhereARedirectionLeads) {
    using vorrak::http::Origin;
    Origin const home{"http", "scores.example.org", 8080};
    struct Case {
        char const* location;
        std::optional<vorrak::http::Hop> expected;
    };
    Case const cases[] = {
        {"/new/path?x=1", vorrak::http::Hop{home, "/new/path?x=1"}},
        {"next.txt", vorrak::http::Hop{home, "/game/next.txt"}},
        {"http://Scores.Example.org:8080/a#frag", vorrak::http::Hop{home, "/a"}},
        {"http://scores.example.org/a", vorrak::http::Hop{{"http", "scores.example.org", 80}, "/a"}},
        {"https://other.example.org", vorrak::http::Hop{{"https", "other.example.org", 443}, "/"}},
        {"//other.example.org:81?q", vorrak::http::Hop{{"http", "other.example.org", 81}, "/?q"}},
        {"http://[::1]:9000/v6", vorrak::http::Hop{{"http", "::1", 9000}, "/v6"}},
        {"ftp://scores.example.org/a", std::nullopt},
        {"http://user@evil.example.org/a", std::nullopt},
        {"http://scores.example.org:0/a", std::nullopt},
        {"http://scores.example.org:65536/a", std::nullopt},
        {"http://scores.example.org:80x/a", std::nullopt},
        {"http:///a", std::nullopt},
        {"/a b", std::nullopt},
        {"/a\r\nX-Injected: 1", std::nullopt},
        {"", std::nullopt},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.location);
        auto const hop = vorrak::http::nextHop(home, "/game/latest.txt", c.location);
        ASSERT_EQ(hop.has_value(), c.expected.has_value());
        if (!hop) continue;
        EXPECT_EQ(hop->origin, c.expected->origin);
        EXPECT_EQ(hop->path, c.expected->path);
    }
    EXPECT_FALSE(vorrak::http::nextHop(home, "/", "/" + std::string(5000, 'a')));
}

// At exit the engine stops its leaderboard threads: an upload in the middle of
// a trickled answer ends at once, and the run stays owed. So does a start-up
// check still waiting for its answer when the program ends.
TEST_F(Online, ShutdownDoesNotWaitForATrickledAnswer) {
    TrickleServer server;
    TempDir home;
    std::filesystem::path const list = home / "index.data";
    QuestLog run = sampleRun();
    run.setUploadPending(true);
    highscore::saveHighscores({run}, list);
    {
        // What the retry thread uses outlives it, also when an assertion ends the test early.
        LogCapture log;
        auto const settings = server.settings();
        std::atomic<bool> over{false};
        highscore::SubmissionRetry threads;
        threads.start(list, [&settings, &over, stop = &threads.stopFlag()](QuestLog const& owed) {
            bool const sent = highscore::submitHighscore(owed, settings, stop);
            over = true;
            return sent;
        });
        // Well into the answer: the retry thread may connect late on a busy machine.
        vorrak::testing::holdsWithin([&] { return server.connections() > 0 || over.load(); });
        ASSERT_GT(server.connections(), 0) << "the owed run did not reach the server: "
                                          << ::testing::PrintToString(log.texts(LogLevel::WARNING));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        auto const start = std::chrono::steady_clock::now();
        threads.stopAndJoin();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_TRUE(log.contains(LogLevel::WARNING, "Failed to upload highscore (server is not responding)"));
    }
    EXPECT_TRUE(highscore::loadHighscores(list).at(0).isUploadPending());

    auto start = std::chrono::steady_clock::now();
    {
        vorrak::UpdateCheck check;
        EXPECT_FALSE(check.run(server.settings(), std::chrono::milliseconds(300)));
        start = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Quitting while the main menu's retry of an owed upload waits for the
// leaderboard: the stop ends the exchange wherever it stands (connecting to an
// unreachable server, reached through a name or an address; waiting for an
// answer that never comes), and the run stays owed. Without the stop each case
// lasts at least its connection or read time-out (3 s or more); the wait
// allowed after the stop is far longer than the stop takes.
TEST_F(Online, QuittingStopsAnUploadInEveryState) {
    FullServer unreachable;
    SilentServer silent;
    struct {
        char const* state;
        ServerSettings settings;
    } const cases[] = {
        {"connecting", unreachable.settings()},
        {"looking up the name, then connecting", unreachable.settings("localhost")},
        {"waiting for the answer", silent.settings()},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.state);
        TempDir home;
        std::filesystem::path const list = home / "index.data";
        QuestLog run = sampleRun();
        run.setUploadPending(true);
        highscore::saveHighscores({run}, list);
        std::atomic<int> tries{0};
        {
            highscore::SubmissionRetry threads;
            threads.start(list, [&c, &tries, stop = &threads.stopFlag()](QuestLog const& owed) {
                ++tries;
                return highscore::submitHighscore(owed, c.settings, stop);
            });
            // Well into the exchange: the retry thread may start late on a busy machine.
            ASSERT_TRUE(vorrak::testing::holdsWithin([&] { return tries.load() > 0; })) << "the retry never began";
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            ASSERT_EQ(tries.load(), 1);
            auto const start = std::chrono::steady_clock::now();
            threads.stopAndJoin();
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
        }
        EXPECT_TRUE(highscore::loadHighscores(list).at(0).isUploadPending());
    }
}

// A 200 whose body is longer than the game reads: the server took the run, so
// the upload counts as done (and is not sent again), with a warning that says so.
TEST_F(Online, AnAcceptedUploadWithAnOverlongAnswerIsNotSentAgain) {
    LoopbackServer server;
    server.answer(200, std::string(vorrak::http::maxBodySize + 5000, 'x'));
    LogCapture log;
    EXPECT_TRUE(highscore::submitHighscore(sampleRun(), server.settings()));
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Submitted highscore to the leaderboards!"));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Answer of the leaderboard longer than 65536 bytes; the rest was not read"));
    EXPECT_FALSE(log.contains(LogLevel::WARNING, "Failed to upload highscore (server is not responding)"));

    // Refused with an overlong page: a failure with the status, and the page's start.
    server.answer(500, std::string(vorrak::http::maxBodySize + 5000, 'y'));
    LogCapture refused;
    EXPECT_FALSE(highscore::submitHighscore(sampleRun(), server.settings()));
    auto const warnings = refused.texts(LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Failed to upload highscore 500 (yyy", 0), 0u);
}

TEST_F(Online, TooManyTraitPointsAreNeverSent) {
    // STRONG costs 2, COMBAT_EXPERTISE 1: the most a run may spend, 14, and one more.
    QuestLog atMost, past;
    std::vector<TraitID::Enum> traits(7, TraitID::STRONG);
    atMost.setTraits(traits);
    traits.push_back(TraitID::COMBAT_EXPERTISE);
    past.setTraits(traits);
    ASSERT_EQ(highscore::traitCost(atMost), 14);
    ASSERT_EQ(highscore::traitCost(past), 15);
    // The bound itself, without a server: a moved bound fails here, not in a
    // test that waits for an upload.
    EXPECT_TRUE(highscore::withinTraitLimit(atMost));
    EXPECT_FALSE(highscore::withinTraitLimit(past));

    LoopbackServer server;
    EXPECT_TRUE(highscore::submitHighscore(atMost, server.settings()));
    LogCapture log;
    EXPECT_FALSE(highscore::submitHighscore(past, server.settings()));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Failed to upload highscore (error 14)"));
    EXPECT_EQ(server.requests().size(), 1u);
}

// Runs recorded before the fix hold the four element schools beside
// ELEMENTAL_MASTERY, which no hero can choose together: they cost nothing, so
// such an owed run is sent. Alone, each school still costs its points.
TEST_F(Online, TheSchoolsThatElementalMasteryImpliesCostNothingBesideIt) {
    LoopbackServer server;
    QuestLog run;
    std::vector<TraitID::Enum> traits{TraitID::STRONG,     TraitID::AIR_MAGIC,         TraitID::EARTH_MAGIC,
                                      TraitID::FIRE_MAGIC, TraitID::WATER_MAGIC,       TraitID::ELEMENTAL_MASTERY,
                                      TraitID::BLACK_MAGIC, TraitID::WHITE_MAGIC,      TraitID::COMBAT_EXPERTISE};
    run.setTraits(traits);
    EXPECT_EQ(highscore::traitCost(run), 12);
    EXPECT_TRUE(highscore::submitHighscore(run, server.settings()));
    run.setTraits({TraitID::AIR_MAGIC, TraitID::EARTH_MAGIC, TraitID::FIRE_MAGIC, TraitID::WATER_MAGIC});
    EXPECT_EQ(highscore::traitCost(run), 8);
}

TEST_F(Online, OnlyA200WithAVersionCounts) {
    LoopbackServer server;
    struct Case {
        int status;
        std::string body;
        bool newer;
        char const* line;
    };
    std::vector<Case> const cases = {
        {200, "1.9.1", false, "You are running latest version of Vorrak..."},
        {200, "1.9.1\r\n", false, "You are running latest version of Vorrak..."},
        {200, "1.10.0\n", true, "New version of Vorrak found! (1.10.0)"},
        {200, "1.9.0", true, "New version of Vorrak found! (1.9.0)"},
        {404, "<html>Not found</html>", false, "Failed to check for updates"},
        {200, "<html>Welcome to the hotel network</html>", false, "Failed to check for updates"},
        {200, "1.9", false, "Failed to check for updates"},
        {200, "1.9.1.2", false, "Failed to check for updates"},
        {200, "", false, "Failed to check for updates"},
        {200, "123456789012345.2.3", false, "Failed to check for updates"},
        // The longest version text taken is 16 characters.
        {200, "1.123456789012.1", true, "New version of Vorrak found! (1.123456789012.1)"},
        {200, "1.1234567890123.1", false, "Failed to check for updates"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.body);
        server.answerVersion(c.status, c.body);
        vorrak::latestVersion.clear();
        LogCapture log;
        EXPECT_EQ(vorrak::checkForUpdates(server.settings()), c.newer);
        EXPECT_TRUE(log.contains(c.newer || c.line[0] == 'Y' ? LogLevel::INFO : LogLevel::WARNING, c.line));
        EXPECT_EQ(vorrak::latestVersion, c.newer ? "1." + c.body.substr(2, c.body.find_first_of("\n") - 2) : "");
    }
    EXPECT_EQ(server.requests().back().method, "GET");

    LogCapture log;
    EXPECT_FALSE(vorrak::checkForUpdates({"127.0.0.1", refusingPort(), "", ""}));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Failed to check for updates"));
}

TEST_F(Online, TheStartUpCheckStopsWaitingInTime) {
    SilentServer server;
    LoopbackServer answering;
    answering.answerVersion(200, "2.0.0");
    LogCapture log;
    auto const start = std::chrono::steady_clock::now();
    {
        vorrak::UpdateCheck check;
        EXPECT_FALSE(check.run(server.settings(), std::chrono::milliseconds(300)));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_TRUE(log.contains(LogLevel::WARNING, "Failed to check for updates"));
        // Run again, the check first joins the late exchange (it ends at its
        // read time-out) rather than dropping a thread still to be joined.
        vorrak::latestVersion.clear();
        EXPECT_TRUE(check.run(answering.settings()));
        EXPECT_EQ(vorrak::latestVersion, "2.0.0");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    vorrak::latestVersion.clear();
    vorrak::UpdateCheck check;
    EXPECT_TRUE(check.run(answering.settings()));
    EXPECT_EQ(vorrak::latestVersion, "2.0.0");
}

TEST_F(Online, TheOfferOfANewVersion) {
    vorrak::latestVersion = "2.0.0";
    std::vector<std::string> opened;
    vorrak::platform::testing::setURLHandler([&](std::string const& url) {
        opened.push_back(url);
        return true;
    });
    for (int choice : {1, 0, -1}) {
        SCOPED_TRACE(choice);
        std::string shownTitle, shownText;
        std::vector<vorrak::platform::ChoiceButton> shownButtons;
        vorrak::platform::testing::setChoiceHandler(
            [&](std::string const& title, std::string const& text, auto const& buttons) {
                shownTitle = title;
                shownText = text;
                shownButtons = buttons;
                return choice;
            });
        opened.clear();
        EXPECT_EQ(vorrak::offerNewVersion({"host", 80, "", "https://example.org/get"}), choice == 1);
        EXPECT_EQ(shownTitle, "New Version Available");
        EXPECT_EQ(shownText, "Version 2.0.0 of Vorrak is now available!\nDo you want to download latest version now?");
        ASSERT_EQ(shownButtons.size(), 2u);
        EXPECT_EQ(shownButtons[0].id, 0);
        EXPECT_EQ(shownButtons[0].text, "No");
        EXPECT_EQ(shownButtons[0].flags, Uint32(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT));
        EXPECT_EQ(shownButtons[1].id, 1);
        EXPECT_EQ(shownButtons[1].text, "Yes");
        EXPECT_EQ(shownButtons[1].flags, Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT));
        EXPECT_EQ(opened, choice == 1 ? std::vector<std::string>{"https://example.org/get"} : std::vector<std::string>{});
    }
    vorrak::platform::testing::setChoiceHandler(nullptr);
    vorrak::platform::testing::setURLHandler(nullptr);
}

TEST_F(Online, ServerSettingsFile) {
    TempDir dir;
    writeFile(dir / "server.ini",
              "# comment\n[SERVER_HOST]: scores.example.org\n[SERVER_PORT]: 8080\n[HIGHSCORE_KEY]: " +
                  std::string(testKey) + "\n[DOWNLOAD_URL]: https://example.org/dl\nsecret " + testKey + "\n");
    LogCapture log;
    ServerSettings const settings = ServerSettings::load(dir / "server.ini");
    EXPECT_EQ(settings.host, "scores.example.org");
    EXPECT_EQ(settings.port, 8080);
    EXPECT_EQ(settings.highscoreKey, testKey);
    EXPECT_EQ(settings.downloadUrl, "https://example.org/dl");
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Malformed server setting in line 6 of " + (dir / "server.ini").string()));
    for (auto const& line : log.lines()) EXPECT_EQ(line.text.find(testKey), std::string::npos) << line.text;

    writeFile(dir / "bad.ini", "[SERVER_HOST]: h\n[SERVER_PORT]: 99999\n[DOWNLOAD_URL]: file:///etc/passwd\n[SERVER_HOTS]: x\n");
    ServerSettings const bad = ServerSettings::load(dir / "bad.ini");
    EXPECT_FALSE(bad.hasServer());
    EXPECT_EQ(bad.downloadUrl, "");
    EXPECT_EQ(bad.host, "h") << "a misspelt key sets nothing";
    for (char const* said : {"Invalid server port in line 2", "Invalid download address in line 3",
                             "Unknown server setting in line 4"})
        EXPECT_TRUE(log.contains(LogLevel::WARNING, said + std::string(" of ") + (dir / "bad.ini").string())) << said;

    ServerSettings const none = ServerSettings::load(dir / "missing.ini");
    EXPECT_FALSE(none.hasServer());
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Unable to read server settings: " + (dir / "missing.ini").string()));

    // The settings installed with the game name a server, a key and a web address.
    ServerSettings const installed = ServerSettings::load(std::filesystem::path(VORRAK_GAME_DIR) / "server.ini");
    EXPECT_TRUE(installed.hasServer());
    EXPECT_EQ(installed.port, 80);
    EXPECT_EQ(installed.highscoreKey.size(), 6u);
    EXPECT_EQ(installed.downloadUrl.rfind("https://", 0), 0u);
}
