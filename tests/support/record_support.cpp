/*
 * Turns value lists and serializer output into byte strings for tests, and prints such strings as
 * hex.
 */
#include "support/record_support.h"

#include <fmt/format.h>

namespace vorrak::testing {

std::string bytes(std::vector<int> const& values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

std::string recordBytes(std::function<void(serialization::FileOutputStream&)> const& write) {
    serialization::FileOutputStream stream("");
    write(stream);
    stream.discard();
    return std::string(stream.bytes());
}

std::string hex(std::string const& record) {
    std::string out;
    // Unsigned, so that byte 255 prints as "ff" and not as a negative number.
    for (unsigned char c : record) out += fmt::format("{:02x} ", c);
    return out;
}

}  // namespace vorrak::testing
