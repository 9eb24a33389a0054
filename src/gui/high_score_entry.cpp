/*
 * Turns a finished run into ready texts once and then draws them in three columns. The constructor
 * does the translating and formatting, so draw only places strings. Column offsets and the larger
 * font come from scaleFor on each draw and follow the renderer's current width, while the entry's
 * own rectangle supplies just the top left corner.
 */
#include "gui/high_score_entry.h"

#include <fmt/format.h>

#include "engine/resource_manager.h"

namespace vorrak::GUI {

namespace {

constexpr vorrak::graphics::Colour white{255, 255, 255};
constexpr vorrak::graphics::Colour killedByColour{178, 34, 34};
constexpr vorrak::graphics::Colour playersColour{0, 255, 255};
constexpr FontSize smallFont = 3;
constexpr FontSize rankFont = 4;
constexpr FontSize placeFont = 5;

std::string translated(char const* key) { return ResourceManager::getString(StringID(key)); }

std::string playersFor(int count) {
    static constexpr char const* keys[] = {"[BUTTON_SINGLE_PLAYER]", "[BUTTON_TWO_PLAYER]", "[BUTTON_THREE_PLAYER]",
                                           "[BUTTON_FOUR_PLAYER]"};
    // A stored record is checked when it is read; anything else shows no count.
    if (count < 1 || count > 4) return {};
    // The keys start at one player, so a count of 2 reads keys[1].
    return translated(keys[count - 1]);
}

}  // namespace

// Levels are stored as gained ones: a run that gained none shows level 1. Texts are translated
// here, so a later change of language does not reach an existing entry.
HighScoreEntry::HighScoreEntry(Run const& run, int place)
    : picture(run.rankPicture),
      rankName(run.rankName),
      name(run.name),
      comment(run.comment),
      scoreText(fmt::format("{}", run.score)),
      levelText(fmt::format("{}: {}", translated("[EXPERIENCE_LEVEL]"), run.levelsGained + 1)),
      staffText(fmt::format("{}: {}/7", translated("[STAFF_PIECES_FOUND]"), run.staffPiecesFound)),
      turnsText(fmt::format("{}: {}", translated("[TURNS_SURVIVED]"), run.turnsSurvived)),
      playersText(playersFor(run.playerCount)) {
    if (!run.endReason.empty()) endText = translated("[PLAYER_KILLED_BY]") + run.endReason;
    if (place > 0) placeText = fmt::format("{}", place);
    setSize(320.0f, 90.0f);
}

HighScoreEntry::Scale HighScoreEntry::scaleFor(int w) {
    // From 1040 on these measures stay fixed. At 1039 the divisions already give 64, 16 and 32, so
    // there is no jump at the limit.
    bool const wide = w >= 1040;
    Scale scale{};
    scale.unit = wide ? 64 : w / 16;
    scale.rowOffset = wide ? 16 : w / 64;
    scale.half = wide ? 32 : w / 32;
    scale.pictureSize = wide ? 64 : w / 16;
    scale.largeFont = w > 800 ? 5 : 3;
    scale.secondColumn = w / 4 + 8;
    // The columns go on growing with the width. At 1024 the second starts at 256 + 8 = 264 and the
    // rank at 264 + 64 + 341 = 669.
    scale.rankColumn = scale.secondColumn + scale.unit + w / 3;
    return scale;
}

void HighScoreEntry::draw(Renderer& renderer) {
    Scale const s = scaleFor(renderer.getWidth());
    int const x = bounds.x;
    int const y = bounds.y;
    // Texts are not measured: a long name or comment may run into the next column.
    if (!placeText.empty()) renderer.drawText(placeText, x - s.unit, y + s.unit / 3, placeFont, colour, 255, 0);
    // Both text columns use the same steps below this line (0, 24, 40, 56), which keeps their rows
    // level. The place and the rank picture are measured from y instead.
    int const r = y + s.rowOffset;
    renderer.drawText(name, x, r, s.largeFont, colour, 255, 0);
    renderer.drawText(levelText, x, r + 24, smallFont, colour, 255, 0);
    renderer.drawText(comment, x, r + 40, smallFont, white, 255, 0);
    renderer.drawText(endText, x, r + 56, smallFont, killedByColour, 255, 0);

    int const x2 = x + s.secondColumn;
    renderer.drawText(scoreText, x2, r, s.largeFont, colour, 255, 0);
    renderer.drawText(staffText, x2, r + 24, smallFont, colour, 255, 0);
    renderer.drawText(turnsText, x2, r + 40, smallFont, colour, 255, 0);
    renderer.drawText(playersText, x2, r + 56, smallFont, playersColour, 255, 0);

    int const x3 = x + s.rankColumn;
    if (picture) {
        renderer.drawTexture(picture, float(x3), float(y), float(s.pictureSize), float(s.pictureSize), white, 255, 0.0f);
    }
    // `half` is half the picture's side, which centres the name under the picture; the name is
    // drawn even when there is no picture.
    renderer.drawTextCentered(rankName, x3 + s.half, y + s.unit + 8, rankFont, colour, 255);
}

}  // namespace vorrak::GUI
