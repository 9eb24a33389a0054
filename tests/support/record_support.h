// Helpers for byte fixtures of saved records.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/serialization.h"

namespace vorrak::testing {

// Bytes from a list of values 0-255.
std::string bytes(std::vector<int> const& values);
// What `write` puts into an output stream (the stream commits nothing).
std::string recordBytes(std::function<void(serialization::FileOutputStream&)> const& write);
// A record as "01 ab ..." for readable failure messages.
std::string hex(std::string const& record);

}  // namespace vorrak::testing
