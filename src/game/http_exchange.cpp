#include "game/http_exchange.h"

#include <httplib.h>

#include "engine/frame_lock.h"

namespace vorrak::http {

std::optional<Answer> exchange(ServerSettings const& settings, Request const& request) {
    if (!settings.hasServer()) return std::nullopt;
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
        std::string body;
        sent.content_receiver = [&body](char const* data, size_t length, uint64_t, uint64_t) {
            if (body.size() + length > maxBodySize) return false;
            body.append(data, length);
            return true;
        };

        httplib::Result result = client.send(sent);
        if (!result) return std::nullopt;
        return Answer{result->status, std::move(body)};
    });
}

}  // namespace vorrak::http
