#include "engine/format_translated.h"

#include <mutex>
#include <unordered_set>

#include "engine/log.h"
#include "engine/translation_seams.h"

namespace vorrak::detail {

namespace {

// The keys already reported, under a leaf lock.
struct ReportedKeys {
    std::mutex mutex;
    std::unordered_set<std::string> keys;
};

ReportedKeys& reportedKeys() {
    static ReportedKeys reported;
    return reported;
}

}  // namespace

void reportUnformattable(std::string_view key) {
    ReportedKeys& reported = reportedKeys();
    {
        std::lock_guard lock(reported.mutex);
        if (!reported.keys.emplace(key).second) return;
    }
    writeLogf(LogLevel::WARNING, "Translation {} cannot be formatted", key);
}

}  // namespace vorrak::detail

namespace vorrak::testing {

void forgetReportedUnformattable() {
    auto& reported = detail::reportedKeys();
    std::lock_guard lock(reported.mutex);
    reported.keys.clear();
}

}  // namespace vorrak::testing

namespace vorrak::detail {


bool hasOversizedField(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        if (i + 1 < text.size() && text[i + 1] == '{') {
            ++i;  // an escaped brace
            continue;
        }
        // The field runs to its matching brace (dynamic widths nest "{}" inside).
        size_t end = i + 1;
        int depth = 1;
        size_t colon = std::string_view::npos;
        for (; end < text.size() && depth > 0; ++end) {
            if (text[end] == '{') ++depth;
            else if (text[end] == '}') --depth;
            else if (text[end] == ':' && depth == 1 && colon == std::string_view::npos) colon = end;
        }
        if (colon != std::string_view::npos) {
            // Any number in the format spec (width, precision, a digit as fill)
            // above the bound refuses the text.
            unsigned long long number = 0;
            bool inNumber = false;
            for (size_t j = colon + 1; j < end; ++j) {
                char const c = text[j];
                if (c >= '0' && c <= '9') {
                    number = inNumber ? number * 10 + unsigned(c - '0') : unsigned(c - '0');
                    inNumber = true;
                    if (number > maxTranslatedFieldWidth) return true;
                } else {
                    inNumber = false;
                }
            }
        }
        i = end - 1;
    }
    return false;
}

}  // namespace vorrak::detail
