// Filling the "{}" placeholders of translated texts. A translation is outside
// input: a stray brace must not end the program, so a text that cannot be
// formatted is shown as it is, with one warning per key.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "engine/resource_manager.h"
#include "engine/string_id.h"

namespace vorrak {

// The widest field and the largest precision a translated text may ask for:
// enough for any layout, while "{:>2147483647}" would take gigabytes.
inline constexpr unsigned maxTranslatedFieldWidth = 255;

namespace detail {
// Logs "Translation {} cannot be formatted" the first time for a key.
void reportUnformattable(std::string_view key);
// Whether a replacement field of the text asks for a width or precision above
// maxTranslatedFieldWidth.
bool hasOversizedField(std::string_view text);
}  // namespace detail

// Formats `text` (a translated text, or any runtime pattern) with the values;
// `key` names it in the warning. A text that cannot be formatted, or asks for a
// field wider than maxTranslatedFieldWidth, is returned as it is; no exception
// leaves this function.
template <typename... Args>
std::string formatTranslatedText(std::string_view key, std::string const& text, Args&&... args) {
    try {
        if (!detail::hasOversizedField(text)) return fmt::format(fmt::runtime(text), std::forward<Args>(args)...);
    } catch (...) {
        // fmt::format_error for a bad pattern, std::bad_alloc when out of memory:
        // either way the raw text is shown.
    }
    detail::reportUnformattable(key);
    return text;
}

// Looks the key up in the current language and formats its text.
template <typename... Args>
std::string formatTranslated(StringID const& key, Args&&... args) {
    std::string const text = ResourceManager::getString(key);
    return formatTranslatedText(key.view(), text, std::forward<Args>(args)...);
}

// A literal is a key, as everywhere else in the program.
template <typename... Args>
std::string formatTranslated(char const* key, Args&&... args) {
    return formatTranslated(StringID(key), std::forward<Args>(args)...);
}

// A text already translated (for example built from several keys).
template <typename... Args>
std::string formatTranslated(std::string const& text, Args&&... args) {
    return formatTranslatedText(text, text, std::forward<Args>(args)...);
}

}  // namespace vorrak
