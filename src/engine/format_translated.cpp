#include "engine/format_translated.h"

#include <mutex>
#include <unordered_set>

#include "engine/log.h"

namespace vorrak::detail {

void reportUnformattable(std::string_view key) {
    static std::mutex mutex;  // leaf lock: guards the set of keys already reported
    static std::unordered_set<std::string> reported;
    {
        std::lock_guard lock(mutex);
        if (!reported.emplace(key).second) return;
    }
    writeLogf(LogLevel::WARNING, "Translation {} cannot be formatted", key);
}

}  // namespace vorrak::detail
