// Enumerations whose value names are shown or saved keep their names as one
// text ("MOVE_LEFT, MOVE_UP, ..."), split once at compile time into a table.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vorrak {

template <size_t N>
class EnumNames {
public:
    constexpr explicit EnumNames(std::string_view list) {
        size_t count = 0;
        size_t start = 0;
        while (start <= list.size() && count < N) {
            size_t end = list.find(',', start);
            if (end == std::string_view::npos) end = list.size();
            std::string_view name = list.substr(start, end - start);
            while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
            while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
            names[count++] = name;
            start = end + 1;
        }
        complete = count == N && start > list.size();
    }

    constexpr std::string_view operator[](size_t index) const {
        return index < N ? names[index] : std::string_view{};
    }
    constexpr std::optional<size_t> find(std::string_view name) const {
        for (size_t i = 0; i < N; ++i) {
            if (names[i] == name) return i;
        }
        return std::nullopt;
    }
    static constexpr size_t size() { return N; }
    // True when the text held exactly N names; checked by static_assert at each use.
    constexpr bool valid() const { return complete; }

private:
    std::array<std::string_view, N> names{};
    bool complete = false;
};

}  // namespace vorrak
