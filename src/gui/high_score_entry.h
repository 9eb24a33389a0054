// One finished run in a list of runs: name, comment, experience level, staff
// pieces, turns survived, how the run ended, the number of players, the score,
// and the run's rank as the picture and name of a monster. The highscore list
// numbers its entries and colours them from the best to the worst; the death and
// victory screens show the current run without a number.
//
// Everything shown is made into text when the entry is built; the entry keeps
// only those texts, the rank picture and the text colour, and takes no input.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/colour.h"
#include "graphics/renderer.h"
#include "gui/gui_component.h"

class Texture;

namespace vorrak::GUI {

class HighScoreEntry : public GUIComponent {
public:
    // What a run record gives the entry.
    struct Run {
        std::string name;
        std::string comment;
        std::string endReason;  // empty while nothing ended the run
        int32_t score = 0;
        uint32_t levelsGained = 0;
        uint32_t staffPiecesFound = 0;
        uint32_t turnsSurvived = 0;
        int playerCount = 1;          // 1 to 4
        Texture* rankPicture = nullptr;
        std::string rankName;         // translated
    };

    // The place is drawn left of the entry when above 0. 320 x 90, white text.
    HighScoreEntry(Run const& run, int place);

    void draw(Renderer& renderer) override;
    void setColour(Uint8 r, Uint8 g, Uint8 b) { colour = vorrak::graphics::Colour(r, g, b); }

    // The measures of the drawing for a screen of that width.
    struct Scale {
        int unit;
        int rowOffset;
        int half;
        int pictureSize;
        FontSize largeFont;
        int secondColumn;  // from the entry's x
        int rankColumn;    // from the entry's x
    };
    static Scale scaleFor(int screenWidth);

    std::string const& getPlaceText() const { return placeText; }
    std::string const& getLevelText() const { return levelText; }
    std::string const& getStaffText() const { return staffText; }
    std::string const& getTurnsText() const { return turnsText; }
    std::string const& getEndText() const { return endText; }
    std::string const& getPlayersText() const { return playersText; }
    std::string const& getScoreText() const { return scoreText; }

private:
    Texture* picture;
    std::string placeText;
    std::string rankName;
    std::string name;
    std::string comment;
    std::string scoreText;
    std::string levelText;
    std::string staffText;
    std::string turnsText;
    std::string endText;
    std::string playersText;
    vorrak::graphics::Colour colour{255, 255, 255};
};

}  // namespace vorrak::GUI
