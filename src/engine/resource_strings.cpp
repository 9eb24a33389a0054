// The texts of the current language: loading the eight language files, the
// lookup that never fails, and the cross-check against English.
#include <array>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/resource_manager.h"
#include "engine/text_sources.h"
#include "engine/text_tables.h"
#include "graphics/renderer.h"

namespace vorrak::detail {
// Built on the first call, so a lookup made during another file's static initialisation still
// finds a constructed table.
TextTables& textTables() {
    static TextTables tables;
    return tables;
}
}  // namespace vorrak::detail

namespace {

using vorrak::detail::textTables;

// The files of a language folder, in the order in which they are read: a key
// defined twice takes the text of the later file.
constexpr std::array<char const*, 8> languageFiles{"language.txt", "monsters.txt", "traits.txt", "items.txt",
                                                   "spells.txt",   "tiles.txt",    "rooms.txt",  "perks.txt"};

// "{}" pairs, counted from the left; braces with anything between do not count.
size_t countPlaceholders(std::string const& text) {
    // "{}{}" gives 2, "{0}" gives 0, and "{{}}" gives 1 for its inner pair. Writing the bound as i
    // + 1 < size keeps an empty text from wrapping below zero.
    size_t count = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '{' && text[i + 1] == '}') {
            ++count;
            ++i;
        }
    }
    return count;
}

// Works on its own copy: the stored text keeps its braces, and only the warning shows "() hits ()"
// for "{} hits {}".
std::string bracesAsParentheses(std::string text) {
    for (char& c : text) {
        if (c == '{') c = '(';
        else if (c == '}') c = ')';
    }
    return text;
}

}  // namespace

std::istream& safeGetline(std::istream& stream, std::string& line, size_t maxLength, bool* tooLong) {
    line.clear();
    if (tooLong) *tooLong = false;
    // The true keeps leading blanks, which the sentry would otherwise skip along with empty lines,
    // upsetting the caller's line count.
    std::istream::sentry sentry(stream, true);
    if (!sentry) {
        stream.setstate(std::ios::failbit);
        return stream;
    }
    std::streambuf* buffer = stream.rdbuf();
    for (;;) {
        // Held as an int so that a byte 0xFF (255) stays distinct from the end-of-file value.
        int const c = buffer->sbumpc();
        switch (c) {
            case '\n':
                return stream;
            case '\r':
                // Peeks before taking: "a\r\nb" gives "a" and "b" with no empty line between,
                // while a lone CR leaves the next character for the following call.
                if (buffer->sgetc() == '\n') buffer->sbumpc();
                return stream;
            // A file ending in "abc" returns that line with only eofbit set, so a loop on the
            // stream still handles it; the next call fails at the sentry and ends the loop.
            case std::streambuf::traits_type::eof():
                // A last line without a line end is still a line.
                if (line.empty()) stream.setstate(std::ios::eofbit | std::ios::failbit);
                else stream.setstate(std::ios::eofbit);
                return stream;
            default:
                if (line.size() < maxLength) line += static_cast<char>(c);
                else if (tooLong) *tooLong = true;
        }
    }
}

// The usual hit needs only the shared lock. The returned reference points into the table and
// outlives the lock: it holds until loadLanguage or cleanUpTexts clears the strings, and loading
// the key again changes the text behind it.
std::string const& ResourceManager::getString(StringID const& key) {
    auto& tables = textTables();
    {
        std::shared_lock lock(tables.mutex);
        if (auto found = tables.strings.find(key); found != tables.strings.end()) return found->second;
    }
    bool firstReport = false;
    std::string const* text;
    {
        // Another thread may have added the key between the two locks; try_emplace then keeps that
        // text. The insert into missingStrings succeeds for one thread only, so two simultaneous
        // misses give one warning.
        std::unique_lock lock(tables.mutex);
        firstReport = tables.missingStrings.insert(key).second;
        // From now on the key shows as itself, without a further warning.
        text = &tables.strings.try_emplace(key, key.str()).first->second;
    }
    if (firstReport) writeLogf(LogLevel::WARNING, "String not loaded: {}", logExcerpt(key.view()));
    return *text;
}

void ResourceManager::loadLanguageFile(std::filesystem::path const& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        writeLogf(LogLevel::WARNING, "Could not find language file: {}", logExcerpt(path.string(), logPathLimit));
        return;
    }
    auto& tables = textTables();
    // A broken or hostile file gets a few lines of warnings, not one per line.
    FileWarnings warnings(path.string());
    std::string line;
    bool tooLong = false;
    for (size_t lineNumber = 0; safeGetline(file, line, maxTextLineSize, &tooLong); ++lineNumber) {
        if (tooLong) {
            warnings.warn("Line {} of {} is longer than {} bytes and was skipped", lineNumber, logExcerpt(path.string(), logPathLimit),
                          maxTextLineSize);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        // The first colon ends the key, so a key cannot hold one but a text can. The key is taken
        // untrimmed.
        size_t const colon = line.find(':');
        if (colon == std::string::npos) {
            warnings.warn("Malformed line ({}:{}): {}", logExcerpt(path.string(), logPathLimit), lineNumber, logExcerpt(line));
            continue;
        }
        std::string const keyText = line.substr(0, colon);
        size_t const open = line.find('"', colon + 1);
        if (open == std::string::npos) {
            warnings.warn("Language file is missing opening \" symbol: {}", logExcerpt(line));
            continue;
        }
        // The next quote ends the text, so a text cannot contain one, and whatever follows is
        // ignored. In K: "ab" the quotes are at 3 and 6, giving 6 - 3 - 1 = 2 characters.
        size_t const close = line.find('"', open + 1);
        if (close == std::string::npos) {
            warnings.warn("Language file is missing closing \" symbol: {}", logExcerpt(line));
            continue;
        }
        std::string text = line.substr(open + 1, close - open - 1);
        StringID const key(keyText);
        std::string previous;
        bool replaced = false;
        {
            std::unique_lock lock(tables.mutex);
            // An entry that getString made for a missing key counts as already loaded here. The
            // old text is moved out so that the warning can be written after the lock is released.
            auto [entry, inserted] = tables.strings.try_emplace(key);
            if (!inserted) {
                previous = std::move(entry->second);
                replaced = true;
            }
            entry->second = text;
        }
        if (replaced)
            warnings.warn("Replacing already loaded translation {}: '{}' with '{}'", logExcerpt(keyText),
                          logExcerpt(previous), logExcerpt(text));
    }
}

void ResourceManager::loadLanguage(std::string const& language) {
    auto& tables = textTables();
    {
        std::unique_lock lock(tables.mutex);
        // Both tables are emptied together, so a key reported under the previous language can be
        // reported again under this one.
        tables.strings.clear();
        tables.missingStrings.clear();
    }
    std::error_code error;
    // When the working folder cannot be read, current_path returns an empty path and the folder
    // becomes the relative "languages/" plus the language.
    std::filesystem::path const folder = std::filesystem::current_path(error) / "languages" / language;
    for (char const* file : languageFiles) loadLanguageFile(folder / file);
    parseMacros();
    if (gameRenderer) gameRenderer->loadFont(folder.string());
    // Runs after the files and parseMacros, because it copies or compares the strings as those
    // steps left them.
    crossCheckLanguage(language);
    writeLogf(LogLevel::INFO, "Loaded language: {}", logExcerpt(language));
}

void ResourceManager::crossCheckLanguage(std::string const& language) {
    auto& tables = textTables();
    if (language == "english") {
        std::unique_lock lock(tables.mutex);
        // This copy is the reference for later languages. Until English has been loaded it is
        // empty: nothing can be filled in, and each key of another language is reported as unused.
        tables.englishStrings = tables.strings;
    } else {
        // Warnings are gathered under the lock and written after it; a language
        // far from English gets a few of each kind and a count, not thousands.
        std::vector<std::pair<char const*, std::string>> found;
        char const* const missing = "missing";
        char const* const unused = "unused";
        char const* const placeholders = "placeholders";
        {
            std::unique_lock lock(tables.mutex);
            // Goes first so that the filled-in English texts pass the second loop without a
            // warning. It walks the English table while inserting into the other, so its iterators
            // stay valid.
            for (auto const& [key, english] : tables.englishStrings) {
                if (tables.strings.contains(key)) continue;
                found.emplace_back(missing, fmt::format(
                    "Language {} is missing translation for {}: (fallback to English translation: \"{}\")", logExcerpt(language),
                    logExcerpt(key.view()), logExcerpt(bracesAsParentheses(english), maxTextLineSize)));
                tables.strings.emplace(key, english);
            }
            for (auto const& [key, text] : tables.strings) {
                auto english = tables.englishStrings.find(key);
                if (english == tables.englishStrings.end()) {
                    found.emplace_back(unused, fmt::format(
                        "StringID {} in language {} is not used (determined by cross checking with english translation)",
                        logExcerpt(key.view()), logExcerpt(language)));
                } else if (countPlaceholders(text) != countPlaceholders(english->second)) {
                    // Only the number of pairs is compared: "{} hits {}" against "{}" is 2 to 1
                    // and is reported, while a changed order is not.
                    found.emplace_back(placeholders, fmt::format(
                        "Translation {} for language {} has different number of escape characters from English language",
                        logExcerpt(key.view()), logExcerpt(language)));
                }
            }
        }
        FileWarnings warnings("language " + language);
        for (auto const& [kind, warning] : found) warnings.warnText(kind, warning);
    }
    // Reached for English as well, with the table lock already released in both branches.
    vorrak::text_sources::runKeyChecks();
}

void ResourceManager::cleanUpTexts() {
    auto& tables = textTables();
    std::unique_lock lock(tables.mutex);
    // The English copy and the set of reported keys stay, so a key already reported comes back as
    // itself without a second warning.
    tables.strings.clear();
}
