/*
 * Lays out a list of saves, a picture area and two buttons, then scans the folder once and gives
 * each save found a button in the list. Hovering or clicking such a button sets selectedHeader,
 * which everything else reads: the picture's draw callback at each draw, and load() when the Load
 * button fires. The loader is passed in, so the screen itself only learns from a bool whether the
 * game could be read.
 */
#include "screens/load_game_screen.h"

#include <system_error>

#include "engine/log.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "platform/message_box.h"
#include "screens/screen_links.h"

namespace vorrak::GameStates {

namespace {
constexpr FontSize loadGameTitleFont = 6;
constexpr FontSize versionFont = 4;
constexpr FontSize loadGameDescriptionFont = 3;
}  // namespace

LoadGameScreen::LoadGameScreen() : LoadGameScreen(Loader(&vorrak::screens::loadSavedGame)) {}

LoadGameScreen::LoadGameScreen(Loader loadGame) : GameState(false), loader(std::move(loadGame)) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    auto title = std::make_shared<Label>(StringID("[LOAD_GAME_BUTTON]"), loadGameTitleFont);
    title->setPosition(10, 20);
    addComponent(title);

    list = std::make_shared<ScrollableComponentList>();
    list->setPosition(title->getX(), title->getY() + title->getHeight());
    // The buttons further down hang from the bottom edge of the list, so this height places them
    // too. With a screen 720 high and a title 40 high, the list runs from 60 to 660 and the
    // buttons from 660 to 710.
    list->setSize(static_cast<float>(w) * 0.33f, static_cast<float>(h - title->getY() - 100));
    addComponent(list);

    picture = std::make_shared<Image>(
        Image::DrawFunction([this](Renderer& renderer, SDL_Rect const& area) { drawSelection(renderer, area); }));
    picture->setPosition(list->getX() + list->getWidth() + 50, 20);
    int const pictureWidth = w - picture->getX();
    // Keeps the area at four to three: 800 wide gives 800 - 200 = 600 high.
    picture->setSize(static_cast<float>(pictureWidth), static_cast<float>(pictureWidth - pictureWidth / 4));
    addComponent(picture);

    // Escape loads, as the Load button's hot key; while nothing is picked the
    // button is hidden and Escape does nothing.
    loadButton = std::make_shared<Button>(StringID("[LOAD_GAME_BUTTON]"), SDLK_ESCAPE);
    loadButton->setSize(250, 50);
    loadButton->setPosition(w - 250 - 20, list->getY() + list->getHeight());
    loadButton->setOnClick([this] { load(); });
    loadButton->setVisible(false);
    addComponent(loadButton);

    backButton = std::make_shared<Button>(StringID("[BUTTON_BACK]"), 0);
    backButton->setSize(250, 50);
    backButton->setPosition(20, list->getY() + list->getHeight());
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);

    // Comes after the list is made, because the scan adds its buttons to it.
    scanSaves();
}

void LoadGameScreen::scanSaves() {
    namespace fs = std::filesystem;
    fs::path const saves = "saves";
    std::error_code error;
    // A missing folder, or a "saves" that is not a folder, lists nothing.
    if (!fs::is_directory(saves, error)) return;
    fs::directory_iterator entry(saves, error);
    if (error) {
        writeLogf(LogLevel::WARNING, "Unable to list {}: {}", saves.string(), error.message());
        return;
    }
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
        if (error) {
            writeLogf(LogLevel::WARNING, "Unable to list {}: {}", saves.string(), error.message());
            break;
        }
        std::error_code kindError;
        if (!entry->is_directory(kindError)) continue;  // the highscore list, templates, ...
        fs::path const folder = entry->path();
        if (!fs::exists(folder / "vorrak.sav", kindError)) {
            writeLogf(LogLevel::WARNING, "Save {} is missing vorrak.sav", logExcerpt(folder.string(), logPathLimit));
            continue;
        }
        headers.emplace_back(folder);
    }
    // A second pass, begun only when headers is complete: each button keeps a pointer to its
    // header, and a further emplace_back could move the elements and leave the earlier pointers
    // dangling. Saves with an invalid header get a button as well.
    for (auto& header : headers) {
        auto entryButton = std::make_shared<Button>(header.getTitle(), 0);
        entryButton->setSize(300, 60);
        auto* picked = &header;
        entryButton->setOnHover([this, picked] { select(*picked); });
        entryButton->setOnClick([this, picked] { select(*picked); });
        list->addComponent(entryButton);
    }
}

// Runs on hover as well as on click, and nothing clears the choice when the mouse moves away, so
// the last entry touched stays picked. An invalid save shows the Load button disabled rather than
// hidden.
void LoadGameScreen::select(vorrak::savegame::SaveGameHeader& header) {
    selectedHeader = &header;
    loadButton->setEnabled(header.isValid());
    loadButton->setVisible(true);
}

void LoadGameScreen::load() {
    if (!selectedHeader || !selectedHeader->isValid()) return;
    // An empty loader counts as a failed load and takes the same path as one that returns false.
    if (loader && loader(selectedHeader->getFolder())) return;
    // The reader has logged why; the player learns that this save cannot be played.
    if (vorrak::screens::showLoadFailure() || loadFailureLine) return;
    // No box could say it: the screen does, over the top of the picked save's
    // picture, the one place that stays free at every size.
    loadFailureLine = vorrak::screens::makeLoadFailureLine(picture->getWidth() - 16);
    // Added at most once: the check above returns early when the line already exists, so repeated
    // failures do not stack labels.
    loadFailureLine->setPosition(picture->getX(), picture->getY());
    addComponent(loadFailureLine);
}

// Without a thumbnail nothing is drawn, the texts included. The texts go below the area, not
// inside it: for an area at y 20 and 600 high the version starts at 620, and if drawText returns
// 30 for it, the description starts at 650.
void LoadGameScreen::drawSelection(Renderer& renderer, SDL_Rect const& area) {
    auto* header = selectedHeader;
    if (!header || !header->getThumbnail()) return;
    renderer.drawTextureRect(header->getThumbnail(), area, 255, 255, 255, 255);
    int const versionHeight =
        renderer.drawText(header->getVersion(), area.x, area.y + area.h, versionFont, {255, 255, 255}, 255);
    renderer.drawText(header->getDescription(), area.x, area.y + area.h + versionHeight, loadGameDescriptionFont,
                      {255, 255, 0}, 255);
}

}  // namespace vorrak::GameStates
