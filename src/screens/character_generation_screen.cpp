/*
 * Shows one hero in the making and turns the player's choices into a plan for the game. The
 * constructor lays the components out from the top down, each placed by the one before it, and
 * their callbacks change the gender, portrait and name held here. Confirming writes the plan to a
 * "lastused" template and appends it to a copy of the heroes made so far. That list then goes on
 * to the next player's trait selection or into a new game.
 */
#include "screens/character_generation_screen.h"

#include <fmt/format.h>

#include "creatures/player.h"
#include "engine/game_engine.h"
#include "engine/log.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/attribute_label.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "gui/text_input_field.h"
#include "gui/trait_button.h"
#include "screens/screen_links.h"
#include "screens/trait_selection_screen.h"

namespace vorrak::GameStates {

namespace {

constexpr size_t maxNameLength = vorrak::MAX_HERO_NAME_BYTES;

std::string const& text(char const* key) { return ResourceManager::getString(StringID(key)); }

char const* genderImage(bool female) { return female ? "gui/button_female.png" : "gui/button_male.png"; }

}  // namespace

// Both genders share one folder and differ in the file name alone: a female hero with portrait 3
// gives "characters-male/female3.png".
std::string CharacterGenerationScreen::spriteSheet(bool isFemale, uint8_t number) {
    return fmt::format("characters-male/{}{}.png", isFemale ? "female" : "male", int(number));
}

// A portrait number above the last one is lowered to it, so 40 becomes 12. The traits and the
// earlier heroes stay fixed for the life of the screen.
CharacterGenerationScreen::CharacterGenerationScreen(TraitList const& chosen, std::string const& name, bool isFemale,
                                                     unsigned char portraitNumber, unsigned long long players,
                                                     vorrak::screens::HeroesMade heroesMadeSoFar)
    : GameState(false),
      traits(chosen),
      numberOfPlayers(players),
      heroesMade(std::move(heroesMadeSoFar)),
      female(isFemale),
      portrait(std::min<uint8_t>(portraitNumber, LAST_PORTRAIT)) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    // Made even for a single player, since the portrait and the trait caption are placed below it;
    // it is just not added as a component then. The number counts from 1, so with one hero already
    // made it shows 2.
    title = std::make_shared<Label>(fmt::format("{} {}", text("[PLAYER]"), heroesMade.size() + 1), 6);
    title->centerOn(w / 2, 0, true);
    if (numberOfPlayers > 1) addComponent(title);

    // The hero standing, as the sprite sheet's sixth frame shows it.
    portraitImage = std::make_shared<Image>([this](Renderer& renderer, SDL_Rect const& rect) {
        // Looked up at every drawing from the current gender and portrait, so the buttons need
        // only change those two values. Nothing is drawn without a texture.
        Texture* sheet = ResourceManager::getTexture(ResourceManager::getTextureID(spriteSheet(female, portrait)));
        if (!sheet) return;
        // Frames are squares as high as the sheet and stand side by side: on a sheet 32 pixels
        // high the sixth starts at x = 160.
        int const s = sheet->getHeight();
        renderer.drawTexturePart(sheet, 5 * s, 0, s, s, rect.x, rect.y, rect.w, rect.h,
                                 vorrak::graphics::Colour(255, 255, 255), 255);
    });
    portraitImage->setSize(80.0f, 80.0f);
    portraitImage->centerOn(w / 4, title->getY() + title->getHeight(), true);
    addComponent(portraitImage);

    int const arrowsX = portraitImage->getX() + portraitImage->getWidth() + 16;
    previousPortraitButton = std::make_shared<Button>(SDLK_PAGEUP);
    previousPortraitButton->setImage(std::string("button_up.png"));
    previousPortraitButton->setSize(32.0f, 32.0f);
    previousPortraitButton->setPosition(arrowsX, portraitImage->getY());
    previousPortraitButton->setOnClick([this] { previousPortrait(); });
    addComponent(previousPortraitButton);

    nextPortraitButton = std::make_shared<Button>(SDLK_PAGEDOWN);
    nextPortraitButton->setImage(std::string("button_down.png"));
    nextPortraitButton->setSize(32.0f, 32.0f);
    // Lines the lower edge of the 32-pixel arrow up with the lower edge of the portrait, as the
    // other arrow lines up with its top.
    nextPortraitButton->setPosition(arrowsX, portraitImage->getY() + portraitImage->getHeight() - 32);
    nextPortraitButton->setOnClick([this] { nextPortrait(); });
    addComponent(nextPortraitButton);

    genderButton = std::make_shared<Button>(SDLK_TAB);
    genderButton->setImage(std::string(genderImage(female)));
    genderButton->setSize(64.0f, 64.0f);
    genderButton->centerOn(w / 4, portraitImage->getY() + portraitImage->getHeight() + 16, true);
    genderButton->setOnClick([this] { toggleGender(); });
    addComponent(genderButton);

    auto nameCaption = std::make_shared<Label>(text("[NAME]"), 5);
    nameCaption->setPosition(20, genderButton->getY() + genderButton->getHeight() + 16);
    addComponent(nameCaption);

    // A name from a template file was checked when the file was read; one longer
    // than the field takes is cut at a character boundary, as typing would stop.
    std::string const initial = vorrak::isAllowedHeroName(name) ? vorrak::cutHeroName(name) : std::string();
    nameField = std::make_shared<vorrak::GUI::TextInputField>(initial);
    nameField->setFontSize(5);
    nameField->setMaxLength(maxNameLength);
    nameField->setSize(static_cast<float>(static_cast<int>(0.4 * w)), 40.0f);
    nameField->setPosition(20, nameCaption->getY() + nameCaption->getHeight());
    // The button this callback uses is made further down, so the text must not change through the
    // field before the constructor has got there.
    nameField->setOnChange([this](std::string const&) { saveTemplateButton->setEnabled(true); });
    addComponent(nameField);

    auto attributesCaption = std::make_shared<Label>(text("[CHARACTER_ATTRIBUTES]"), 5);
    attributesCaption->setPosition(nameField->getX(), nameField->getY() + nameField->getHeight() + 32);
    // The rows show a hero with the chosen traits, so the player sees what they
    // do; the hero that enters the game is made again from the plan on confirming.
    preview = std::make_shared<vorrak::Creatures::Player>(static_cast<int>(heroesMade.size()));
    preview->setFemale(female);
    preview->setPortrait(portrait);
    // The traits have to be on the preview before its NO_MAGIC level is asked for and before the
    // rows are made from it.
    for (TraitID::Enum trait : traits) preview->addTrait(trait);
    bool const noMagic = preview->getTraitLevel(TraitID::NO_MAGIC) != 0;
    int rowTop = attributesCaption->getY() + attributesCaption->getHeight();
    for (uint8_t id = 0; id <= AttributeID::MAX_MANA; ++id) {
        // A hero without magic gets no rows for spell power and mana. The next row's position
        // advances only for rows that are made, so no gap is left.
        if (noMagic && (id == AttributeID::SPELL_POWER || id == AttributeID::MAX_MANA)) continue;
        // The row gets a bare pointer; the screen holds the preview in a member so that it
        // outlives the constructor.
        auto row = std::make_shared<AttributeLabel>(id, preview.get(), 4);
        row->setWidth(h / 2);
        row->setPosition(attributesCaption->getX(), rowTop);
        rowTop += row->getHeight();
        addComponent(row);
        attributeRows.push_back(row);
    }
    addComponent(attributesCaption);

    auto traitsCaption = std::make_shared<Label>(text("[TRAITS]"), 5);
    traitsCaption->setPosition(w / 2, title->getY() + title->getHeight());
    addComponent(traitsCaption);

    traitList = std::make_shared<ScrollableComponentList>();
    traitList->setPosition(w / 2, traitsCaption->getY() + traitsCaption->getHeight());
    traitList->setSize(0.33f * static_cast<float>(w), 0.66f * static_cast<float>(h));
    for (TraitID::Enum trait : traits) {
        // Traits from NR_OF_PLAYER_TRAITS on get no button, but they still count in the preview,
        // the template and the finished hero.
        if (trait < TraitID::NR_OF_PLAYER_TRAITS) traitList->addComponent(std::make_shared<TraitButton>(trait, nullptr));
    }
    addComponent(traitList);

    backButton = std::make_shared<Button>(text("[BUTTON_BACK]"), SDLK_ESCAPE);
    backButton->setSize(200.0f, 50.0f);
    backButton->setPosition(20, h - 70);
    // Leaves without writing a template or passing a hero on.
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);

    saveTemplateButton = std::make_shared<Button>(text("[BUTTON_SAVE_TEMPLATE]"), SDLK_s);
    saveTemplateButton->setSize(200.0f, 50.0f);
    saveTemplateButton->centerOn(w / 2, h - 70, true);
    // The file is named after the hero: "Mira" is written to "saves/Mira.template". An empty name
    // does nothing. The bare name is checked here because with the ending added, ".." would no
    // longer look like "..".
    saveTemplateButton->setOnClick([this] {
        std::string const heroName = nameField->getText();
        if (heroName.empty()) return;
        if (!vorrak::isSafeTemplateName(heroName)) {
            writeLogf(LogLevel::WARNING, "Refused to save a template under the name \"{}\"", logExcerpt(heroName));
            return;
        }
        saveTemplate(heroName + ".template", traits);
        saveTemplateButton->setEnabled(false);
    });
    addComponent(saveTemplateButton);

    finishButton = std::make_shared<Button>(text("[BUTTON_FINISHED]"), SDLK_RETURN);
    finishButton->setSize(200.0f, 50.0f);
    finishButton->setPosition(w - 220, h - 70);
    finishButton->setOnClick([this] { confirmCharacter(); });
    addComponent(finishButton);
}

CharacterGenerationScreen::~CharacterGenerationScreen() = default;

// The title object exists in every case, so its parent tells whether it was added to the screen.
bool CharacterGenerationScreen::isTitleShown() const { return title->getParent() == this; }

// The ends are joined: 0 goes to 12 and, in `nextPortrait`, 12 goes to 0. Zero is tested first
// because the unsigned byte would turn 0 - 1 into 255.
void CharacterGenerationScreen::previousPortrait() { portrait = portrait == 0 ? LAST_PORTRAIT : portrait - 1; }

void CharacterGenerationScreen::nextPortrait() { portrait = portrait >= LAST_PORTRAIT ? 0 : portrait + 1; }

void CharacterGenerationScreen::toggleGender() {
    // The look now differs from the one last saved, so saving is offered again, as after a change
    // of the name.
    saveTemplateButton->setEnabled(true);
    female = !female;
    genderButton->setImage(std::string(genderImage(female)));
}

// The name, gender and portrait come from the screen as it stands; the caller gives just the file
// name and the traits. Each refusal is logged and returns false before the file is created.
bool CharacterGenerationScreen::saveTemplate(std::string const& fileName, TraitList const& heroTraits) {
    std::filesystem::path const folder("saves");
    // Joining decides where the file lands: "a/b" would give the parent "saves/a", and an absolute
    // name would replace "saves" altogether. Comparing the parent with the folder below catches
    // both.
    std::filesystem::path const target = folder / fileName;
    // A template's name comes from files other players share: it must never
    // lead the file out of "saves".
    // The hero's name is only the file's content here; a file named after the
    // hero ("Save template") refuses "." and ".." itself.
    if (fileName.empty() || !vorrak::isSafeTemplateName(fileName) || target.parent_path() != folder ||
        !vorrak::isAllowedHeroName(nameField->getText())) {
        writeLogf(LogLevel::WARNING, "Refused to save a template under the name \"{}\"", logExcerpt(fileName));
        return false;
    }
    std::error_code error;
    // A folder that already exists is no error, though the call then returns false; hence the test
    // of the error code and not of the result. This overload also reports a file system failure
    // instead of throwing it.
    std::filesystem::create_directories(folder, error);
    if (error) {
        writeLogf(LogLevel::WARNING, "Unable to create folder {}: {}", logExcerpt(folder.string(), logPathLimit), error.message());
        return false;
    }
    vorrak::TraitTemplate const heroTemplate(nameField->getText(), female, portrait, heroTraits);
    auto stream = vorrak::serialization::FileOutputStream::create(target);
    heroTemplate.serialize(*stream);
    return true;
}

// Passes the hero straight on and reads no field of the screen, so the choices made here count
// only as far as the hero carries them.
void CharacterGenerationScreen::setupStartingEquipment(vorrak::screens::StartingKitHero& hero) const {
    vorrak::screens::giveStartingEquipment(hero);
}

void CharacterGenerationScreen::setupStartingQuickBar(vorrak::screens::StartingKitHero& hero) const {
    vorrak::screens::giveStartingQuickBar(hero);
}

// The seat counts from 0 and the shown name from 1: the first hero left without a name becomes
// "Unnamed Hero 1" and is saved in "player0.lastused".
void CharacterGenerationScreen::confirmCharacter() {
    size_t const seat = heroesMade.size();
    vorrak::screens::NewHero hero;
    hero.playerNumber = static_cast<int>(seat);
    hero.name = nameField->getText().empty() ? fmt::format("Unnamed Hero {}", seat + 1) : nameField->getText();
    hero.female = female;
    hero.portrait = portrait;
    hero.traits = traits;

    // Keeps the name as typed, without the "Unnamed Hero" substitute. The result is not used, so a
    // template that could not be written does not hold up the game.
    saveTemplate(fmt::format("player{}.lastused", seat), traits);

    // Working on a copy leaves the screen's own list as it was, so trying again after a failed
    // start does not add the hero twice.
    vorrak::screens::HeroesMade heroes = heroesMade;
    heroes.push_back(std::move(hero));
    // The size already includes this hero. With 4 players, sizes 1 to 3 open the next trait
    // selection and 4 starts the game; the second test ends the round at four heroes even for a
    // larger number of players.
    if (heroes.size() < numberOfPlayers && heroes.size() <= 3) {
        gameEngine->pushState(std::make_shared<TraitSelectionScreen>(static_cast<int>(numberOfPlayers), heroes));
    } else if (!vorrak::screens::startNewGame(heroes, numberOfPlayers, vorrak::screens::startDepthOf(heroes))) {
        // The game could not start: the player stays here and may try again.
        return;
    }
    // Reached once the next screen is pushed or the game has started.
    close();
}

}  // namespace vorrak::GameStates
