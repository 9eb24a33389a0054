// The one registry of everything loaded from the asset folders: textures by path
// and id, sound effects and music, the texts of the current language and of
// English, and the text macros inside them. All operations are static.
//
// Locking: each table has a leaf lock of its own (a shared mutex), because the
// particle thread registers textures and the event pump plays the screenshot
// sound outside a frame. No lock of a table is held while calling out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/string_id.h"

class Texture;

// One of the 163 sound effects, 0 to 162, passed as a plain integer; 163 marks
// the end and names no file.
using SoundID = int;
inline constexpr SoundID SOUND_COUNT = 163;

// The file of a sound effect relative to "sounds/"; null for 163 and beyond.
char const* getSoundFileName(SoundID id);

// The longest line an outside text file may hold: no text of the game comes
// near it, and a longer one is refused rather than kept.
inline constexpr size_t maxTextLineSize = 64 * 1024;

// Reads one line ending in LF, CR or CR LF (the end not included). Of a line
// longer than `maxLength` only the first `maxLength` bytes are kept (the rest
// is read and dropped) and `*tooLong` is set, so a huge line costs no memory.
std::istream& safeGetline(std::istream& stream, std::string& line, size_t maxLength = maxTextLineSize,
                          bool* tooLong = nullptr);

class ResourceManager {
public:
    ResourceManager() = delete;

    // Textures.
    // The id of the file at `path` (relative paths are taken under the working
    // directory's "graphics" folder), registering it when new. Never fails.
    static uint32_t getTextureID(std::filesystem::path const& path);
    // The record of an id, or null when the id was never handed out.
    static Texture* getTexture(uint32_t id);
    // Whether the record is one of the registry's now (a table filled before a
    // clean-up may still hold one that is gone; it is not looked at).
    static bool holdsTexture(Texture const* record);
    // Drops every record's SDL textures and surface (start of a frame, main thread).
    static void releaseAllTextures();
    static size_t textureCount();

    // Sound effects and music.
    static void loadSound(SoundID id);
    static void preloadSounds();
    static void playSound(SoundID id);
    static void playRandomBlowSound();
    static void playSoundThrottled(SoundID id);
    static void logSoundError(SoundID id);
    static void playMusic(std::string const& name);

    // Texts of the current language.
    static std::string const& getString(StringID const& key);
    static void loadLanguage(std::string const& language);
    static void loadLanguageFile(std::filesystem::path const& path);
    static void crossCheckLanguage(std::string const& language);

    // Text macros.
    static void parseMacros();
    static void replacePrefixMacro(std::string& text, std::string_view prefix,
                                   std::function<std::string(std::string const&)> const& replacement);

    // Logs "Cleaning up loaded resources..." and releases, in order, the
    // textures, the music, the sound chunks and the texts.
    static void cleanUp();
    // The text half of cleanUp alone: every key reads as itself again, and the
    // pictures and sounds stay loaded.
    static void cleanUpTexts();

private:
    // The audio halves of cleanUp, next to their tables.
    static void cleanUpMusic();
    static void cleanUpSounds();

    // Texture registry: records by id, and the path index. Records are never
    // moved (held by unique_ptr), so a Texture* stays valid until cleanUp.
    static std::shared_mutex texturesMutex;
    static std::vector<std::unique_ptr<Texture>> textures;
    static std::unordered_map<std::filesystem::path, uint32_t> textureIDs;
};
