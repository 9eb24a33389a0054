// Internal to the resource manager: the tables of translated texts, shared by
// the language loader and the text macros.
#pragma once

#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/string_id.h"

namespace vorrak::detail {

struct TextTables {
    // Leaf lock (shared for lookups, unique for changes); never held while
    // logging or calling out. Texts sit in map nodes, so a reference handed out
    // by getString stays valid until the next language load or cleanUp.
    std::shared_mutex mutex;
    std::unordered_map<StringID, std::string> strings;         // the current language
    std::unordered_map<StringID, std::string> englishStrings;  // English, after its macros
    std::unordered_set<StringID> missingStrings;               // reported since the last load
};

TextTables& textTables();

}  // namespace vorrak::detail
