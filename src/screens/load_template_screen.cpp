/*
 * Offers hero templates in a list, the built-in ones first and then those read from the "saves"
 * folder, and hands the chosen one to the trait selection screen. Both sources pass through
 * addTemplate, which wraps each template in a TraitTemplateButton whose click leads to
 * selectTemplate. That fills the trait list and the name and shows the buttons that apply, and
 * Load and Delete then work on the entry kept in selected. An empty template path marks a built-in
 * template throughout: it colours the name and rules out deletion.
 */
#include "screens/load_template_screen.h"

#include <string_view>

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "gui/trait_button.h"
#include "platform/atomic_file.h"
#include "screens/trait_selection_screen.h"

namespace vorrak::GUI {

namespace {

constexpr FontSize entryFont = 4;

// Lowers a channel by 50 but never below 50, which also keeps the subtraction from wrapping: 255
// gives 205, 100 gives 50, and 99 or 0 give 50 as well. The red of a built-in name, (255, 0, 0),
// thus becomes (205, 50, 50).
uint8_t darkened(uint8_t channel) { return channel >= 100 ? static_cast<uint8_t>(channel - 50) : uint8_t{50}; }

}  // namespace

TraitTemplateButton::TraitTemplateButton(vorrak::TraitTemplate const& t, bool builtIn)
    : nameColour(builtIn ? vorrak::graphics::Colour(255, 0, 0) : vorrak::graphics::Colour(255, 255, 255)),
      heroTemplate(t) {
    // Measuring needs the renderer; without one this constructor sets no size.
    if (gameRenderer) {
        // A name measured as 120 by 20 gives an entry of 140 by 20. It must be measured in the
        // font draw() uses, or the clickable area and the visible text drift apart.
        TextSize const size = gameRenderer->measureText(heroTemplate.name, entryFont);
        // The portrait square sits left of the name, so the entry reaches that much
        // further: a click on the end of the name hits it.
        setSize(static_cast<float>(size.width + size.height), static_cast<float>(size.height));
    }
    // Sheets for both sexes lie in the same folder: a female template with portrait 0 uses
    // characters-male/female0.png, a male one with portrait 3 uses characters-male/male3.png.
    std::string const sheet =
        fmt::format("characters-male/{}{}.png", heroTemplate.female ? "female" : "male", int(heroTemplate.portrait));
    portrait = ResourceManager::getTexture(ResourceManager::getTextureID(sheet));
}

// Returns false even when the mouse is over the entry; only a click that runs onClick returns
// true.
bool TraitTemplateButton::handleMouseMotion(int x, int y) {
    hovered = contains(x, y);
    return false;
}

bool TraitTemplateButton::handleMouseButtonDown(Uint8 button, int x, int y) {
    // Worked out again from the click's own position, so the result does not depend on a motion
    // event having come first.
    hovered = contains(x, y);
    if (!hovered || button != SDL_BUTTON_LEFT || !onClick) return false;
    onClick();
    return true;
}

void TraitTemplateButton::draw(Renderer& renderer) {
    int const h = bounds.h;
    uint8_t const tint = hovered ? 255 : 150;
    if (portrait) {
        // The sixth of a row of square frames: the hero facing the viewer.
        int const s = portrait->getHeight();
        // With a sheet 64 high the frame is cut from x = 320 and scaled to a square as high as the
        // entry.
        renderer.drawTexturePart(portrait, 5 * s, 0, s, s, bounds.x, bounds.y, h, h, vorrak::graphics::Colour(tint, tint, tint), 255);
    }
    vorrak::graphics::Colour const colour =
        hovered ? nameColour
                : vorrak::graphics::Colour(darkened(nameColour.r), darkened(nameColour.g), darkened(nameColour.b));
    // The name starts one entry height to the right whether or not a portrait was found, which
    // matches the width reserved in the constructor.
    renderer.drawText(heroTemplate.name, bounds.x + h, bounds.y, entryFont, colour, 255, 0);
}

}  // namespace vorrak::GUI

namespace vorrak::GameStates {

namespace {

std::string const& loadTemplateText(char const* key) { return ResourceManager::getString(StringID(key)); }

// One row of the table below. It holds the text key and not the name itself, so the name is looked
// up anew each time the screen is built.
struct BuiltIn {
    char const* key;
    bool female;
    uint8_t portrait;
    TraitList traits;
};

using T = TraitID;

// Built on the first call and shared by later ones. The order of the rows is the order in the
// list, and the portrait number picks the sheet the entry's button loads.
std::vector<BuiltIn> const& builtInTemplates() {
    static std::vector<BuiltIn> const rows = {
        {"[TEMPLATE_WARRIOR]", false, 3,
         {T::SHIELD_MASTERY, T::COMBAT_TRAINING, T::SWORD_MASTER, T::FIGHTING_STYLES, T::ARMOUR_MASTERY,
          T::CONSTITUTION, T::SWIMMING, T::GOD_OF_WAR, T::STRONG, T::SECOND_WIND, T::COMBAT_EXPERTISE, T::NO_MAGIC,
          T::ILLITERATE}},
        {"[TEMPLATE_THIEF]", true, 0,
         {T::AGILE, T::DODGE, T::PERCEPTIVE, T::DUELIST, T::STEALTHY, T::THIEVERY, T::ASSASSINATE, T::LUCKY,
          T::MERCHANT, T::CLIMBING, T::TRAP_EXPERTISE, T::DUAL_WEAPON_FIGHTING, T::TREASURE_HUNTER, T::WEAK,
          T::NO_MAGIC, T::FRAIL, T::NECROPHOBIA}},
        {"[TEMPLATE_RANGER]", false, 7,
         {T::AGILE, T::HUNTER, T::SHARPSHOOTER, T::ARCHERY, T::FLETCHERY, T::PATHFINDER, T::HERBALISM, T::ZEN_ARCHERY,
          T::SURVIVALIST, T::DRUID_MAGIC, T::DUAL_WEAPON_FIGHTING, T::OUTCAST, T::WEAK, T::ILLITERATE,
          T::HEDGE_WIZARD}},
        {"[TEMPLATE_NECROMANCER]", false, 4,
         {T::MAGIC_TALENT, T::MANA, T::BLACK_MAGIC, T::SORCERY, T::ELDER_MAGIC, T::FIRE_MAGIC, T::EARTH_MAGIC,
          T::RING_MASTER, T::THAUMATURGY, T::VISIONS, T::NIGHT_VISION, T::SLING_MASTERY, T::ALCHEMY,
          T::MASTER_CONJURER, T::CURSED, T::FRAIL, T::CLUMSY, T::FORSAKEN, T::OUTCAST}},
        {"[TEMPLATE_WHITE_MAGE]", true, 6,
         {T::WHITE_MAGIC, T::WISDOM, T::ACOLYTE, T::STAR_MAGIC, T::MAGIC_TALENT, T::MANA, T::DRUID_MAGIC,
          T::FIRE_MAGIC, T::WATER_MAGIC, T::UNOBSERVANT, T::CRIPPLED}},
        {"[TEMPLATE_BARBARIAN]", false, 6,
         {T::STRONG, T::BERSERK, T::CONSTITUTION, T::STURDY, T::WHIRLWIND_ATTACK, T::POISON_RESISTANCE,
          T::DANGER_SENSE, T::SWIMMING, T::CLIMBING, T::BLOODLUST, T::AXE_MASTER, T::HUNTER, T::PATHFINDER,
          T::MAGIC_RESISTANCE, T::OUTCAST, T::NO_MAGIC, T::GLUTTONY, T::STUPID, T::ILLITERATE}},
        {"[TEMPLATE_WIZARD]", true, 1,
         {T::ELEMENTAL_MASTERY, T::MANA, T::SORCERY, T::STAR_MAGIC, T::ILLUSION_MAGIC, T::ARCANE_WRITINGS,
          T::MAGIC_TALENT, T::ELF_BLOOD, T::FAST_LEARNER, T::GOD_OF_MAGIC, T::UNOBSERVANT, T::POISON_WEAKNESS,
          T::CRIPPLED, T::WEAK}},
        {"[TEMPLATE_MONK]", false, 5,
         {T::AGILE, T::DODGE, T::MARTIAL_ARTS, T::ESCAPE_ARTIST, T::DRUNKEN_MASTER, T::BLIND_FIGHTING, T::EARTH_MAGIC,
          T::WHITE_MAGIC, T::ACOLYTE, T::MYSTIC, T::WISDOM, T::POVERTY, T::HEDGE_WIZARD}},
    };
    return rows;
}

}  // namespace

// The trait selection screen is held by reference and must outlive this one. The click handlers
// use widgets that are made further down, which works because they run only once the constructor
// is done.
LoadTemplateScreen::LoadTemplateScreen(TraitSelectionScreen& screen) : GameState(false), traitSelection(screen) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    auto title = std::make_shared<Label>(loadTemplateText("[BUTTON_LOAD_TEMPLATE]"), 6);
    title->setPosition(10, 20);
    addComponent(title);

    templateList = std::make_shared<ScrollableComponentList>();
    templateList->setPosition(title->getX(), title->getY() + title->getHeight() / 2);
    templateList->setSize(static_cast<float>(w) / 3.0f, static_cast<float>(h) * 0.75f);
    // Both calls add to templateList, so it has to exist by now; their order puts the built-in
    // templates above the saved ones.
    addDefaultTemplates();
    loadSavedTemplates();
    addComponent(templateList);

    loadButton = std::make_shared<Button>(loadTemplateText("[BUTTON_LOAD_TEMPLATE]"), SDLK_UNKNOWN);
    loadButton->setSize(250.0f, 50.0f);
    loadButton->setPosition(w - 270, h - 50);
    loadButton->setVisible(false);
    loadButton->setOnClick([this] {
        if (!selected) return;
        // The template is handed over before the screen closes, while selected still keeps the
        // entry alive.
        traitSelection.loadTemplate(selected->getTemplate());
        close();
    });
    addComponent(loadButton);

    // Escape leaves the screen here; Load and Delete have no key of their own.
    backButton = std::make_shared<Button>(loadTemplateText("[BUTTON_BACK]"), SDLK_ESCAPE);
    backButton->setSize(250.0f, 50.0f);
    backButton->setPosition(20, h - 50);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);

    deleteButton = std::make_shared<Button>(loadTemplateText("[BUTTON_DELETE]"), SDLK_UNKNOWN);
    deleteButton->setSize(250.0f, 50.0f);
    deleteButton->centerOn(w / 2, backButton->getY(), true);
    deleteButton->setVisible(false);
    deleteButton->setOnClick([this] { deleteSelected(); });
    addComponent(deleteButton);

    traitList = std::make_shared<ScrollableComponentList>();
    traitList->setPosition(w / 2 - 64, templateList->getY());
    traitList->setSize(static_cast<float>(w) * 0.5f, static_cast<float>(templateList->getHeight()));
    addComponent(traitList);

    nameLabel = std::make_shared<Label>(std::string(), 5);
    nameLabel->setPosition(traitList->getX(), 20);
    addComponent(nameLabel);
}

LoadTemplateScreen::~LoadTemplateScreen() = default;

void LoadTemplateScreen::addDefaultTemplates() {
    for (BuiltIn const& row : builtInTemplates()) {
        addTemplate(vorrak::TraitTemplate(loadTemplateText(row.key), row.female, row.portrait, row.traits));
    }
}

void LoadTemplateScreen::loadSavedTemplates() {
    std::error_code error;
    std::filesystem::path const folder("saves");
    // The overload with an error code returns false instead of throwing, so a folder that is
    // missing or cannot be examined just leaves the built-in templates.
    if (!std::filesystem::is_directory(folder, error)) return;
    // Template writes a kill or a crash cut short left their temporary files.
    vorrak::platform::removeLeftoverTemporaries(folder, [](std::string_view target) { return target.ends_with(".template"); });
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        writeLogf(LogLevel::WARNING, "Unable to list templates in {}: {}", folder.string(), error.message());
        return;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::filesystem::path const& file = it->path();
        std::error_code typeError;
        // The extension must match exactly, case included: hero.template is read, hero.TEMPLATE is
        // passed over.
        if (!it->is_regular_file(typeError) || file.extension() != ".template") continue;
        std::optional<vorrak::TraitTemplate> read = vorrak::readTemplateFile(file);
        // A file that cannot be read or does not validate gets no entry, and the walk goes on with
        // the next one.
        if (read && read->validate()) addTemplate(*read);
    }
}

void LoadTemplateScreen::addTemplate(vorrak::TraitTemplate const& heroTemplate) {
    auto entry = std::make_shared<vorrak::GUI::TraitTemplateButton>(heroTemplate, heroTemplate.getPath().empty());
    templateList->addComponent(entry);
    // The handler is stored in the entry itself; a shared pointer captured there would make the
    // entry own itself and never be freed.
    std::weak_ptr<vorrak::GUI::TraitTemplateButton> const weak = entry;
    entry->setOnClick([this, weak] {
        if (auto shown = weak.lock()) selectTemplate(shown);
    });
}

void LoadTemplateScreen::selectTemplate(std::shared_ptr<vorrak::GUI::TraitTemplateButton> const& entry) {
    selected = entry;
    // Emptied first, so that the list shows the traits of the new entry alone and not those of the
    // one picked before.
    traitList->removeAllComponents();
    for (TraitID::Enum trait : entry->getTemplate().traits) {
        // Numbers from NR_OF_PLAYER_TRAITS upwards get no button. They are only left out of the
        // display: the template passed on by Load is unchanged.
        if (trait < TraitID::NR_OF_PLAYER_TRAITS) traitList->addComponent(std::make_shared<TraitButton>(trait, nullptr));
    }
    nameLabel->setText(entry->getTemplate().name);
    loadButton->setVisible(true);
    // Set on every pick, so going from a saved template to a built-in one hides Delete again.
    deleteButton->setVisible(!entry->getTemplate().getPath().empty());
}

void LoadTemplateScreen::deleteSelected() {
    if (!selected || selected->getTemplate().getPath().empty()) return;
    std::filesystem::path const& file = selected->getTemplate().getPath();
    std::error_code error;
    // The entry leaves the list only when this call really removed the file; otherwise everything
    // on the screen stays as it was.
    if (!std::filesystem::remove(file, error)) {
        writeLogf(LogLevel::WARNING, "Unable to delete template: {}", logExcerpt(file.string(), logPathLimit));
        return;
    }
    selected->markForRemoval();
    deleteButton->setVisible(false);
    // selected still points to the deleted entry, so hiding both buttons is what keeps it from
    // being loaded or deleted again until another entry is picked.
    loadButton->setVisible(false);
    traitList->removeAllComponents();
}

}  // namespace vorrak::GameStates
