// Every spell the registry defines, cast once through the running game by a
// hero, and by a monster where a monster knows it: each must change the game
// or its log, and show and play what the record beside this file says. The
// scene offers each kind what it aims at (bones, a sanctum, a pentagram, a
// puddle, water, floor; a monster of the first creature type the spell
// accepts; the first item kind its filter takes).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "items/item_ids.h"
#include "school_fixture.h"

#include "ability/archery.h"
#include "graphics/light_map.h"
#include "graphics/particle.h"
#include "graphics/texture.h"
#include "game/serialization.h"
#include "items/item_definition.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::ability {
namespace CreatureType = vorrak::Creatures::CreatureType;
using vorrak::Creatures::MonsterID;
using vorrak::Creatures::MonsterProfile;

namespace {

// The game's record after its header (which carries the time of saving): it
// starts with the game's seed.
std::string bodyOf(SaveGame const& game) {
    vorrak::serialization::FileOutputStream stream("unused");
    stream.discard();
    game.writeTo(stream);
    std::string const bytes(stream.bytes());
    std::string seed;
    for (int i = 0; i < 8; ++i) seed += char(uint8_t(game.getSeed() >> (8 * i)));
    size_t const body = bytes.find(seed);
    return body == std::string::npos ? bytes : bytes.substr(body);
}

bool changesNothingHere(SpellID::Enum id);
bool needsASceneOfItsOwn(SpellID::Enum id);

class SpellSweep : public vorrak::testing::SchoolGame {
protected:
    // The game's record and its log; the invalid-target line is no change.
    std::string fingerprint() {
        std::string const invalid = tr("[SPELL_INVALID_TARGET]");
        size_t lines = 0;
        for (auto const& line : shown.messages) lines += line.text != invalid;
        return bodyOf(game()) + "#" + std::to_string(lines);
    }

    // What a tile spell may be aimed at, on the hero's column and row.
    void dressScene() {
        // A hero in need: hurt, thirsty, poisoned, bleeding and cursed.
        hero->setHitPoints(1);
        hero->changeWater(-150);
        for (auto ailment : {SpellID::STATUS_POISONED, SpellID::STATUS_BLEEDING, SpellID::CURSE_OF_ODIN})
            hero->addSpellEffect(ailment, 30, false, {});
        // An alert enemy close by, and an undead one on the hero's diagonal.
        if (auto foe = trySpawn(12, 12, CreatureType::ANIMAL)) foe->addSpellEffect(SpellID::STATUS_ALERT, 30, false, {});
        trySpawn(8, 8, CreatureType::UNDEAD);
        tile(10, 12).foreground = fg::BONES_0;  // bones
        tile(10, 13).foreground = fg::SANCTUM;   // sanctum
        tile(10, 14).foreground = fg::PENTAGRAM;   // pentagram
        tile(10, 15).foreground = fg::WATERDROPS;   // puddle
        tile(11, 10).background = bg::SEA;
        tile(12, 10).background = bg::SEA;
    }
    static constexpr Position2D<short> tiles[] = {{8, 8},   {10, 16}, {10, 12}, {10, 13}, {10, 14},
                                                  {10, 15}, {11, 10}, {12, 10}, {9, 10}};

    // What a few skills need beyond the shared scene: a lock or a web at the
    // hero's west side (with a torch in hand), a prayer statue or a shaft
    // underfoot (with stairs down at the exit).
    void dressSceneFor(SpellID::Enum id) {
        switch (id) {
        case SpellID::GREATER_OPEN_LOCK: tile(9, 10).foreground = fg::MAGIC_DOOR_CLOSED; break;  // a magic door
        case SpellID::BURN_SPIDERWEBS:
            tile(9, 10).foreground = fg::WEB;
            hero->getInventory().equip(createItem(ItemKind::LIGHT_TORCH, 1), false);
            break;
        case SpellID::SACRFICIAL_PRAYER: tile(10, 10).foreground = fg::PRAYER_BASE; break;
        case SpellID::REFILL_LAMP: {
            auto lamp = give(3);
            lamp->setDurability(lamp->getDurability() / 2);
            break;
        }
        case SpellID::OPEN_MAP: hero->setTrait(TraitID::CARTOGRAPHY); break;
        case SpellID::CLIMB:
            tile(10, 10).foreground = fg::SHAFT;
            tile(28, 28).foreground = fg::STAIRS_DOWN;
            break;
        default: break;
        }
        // A shot wants the weapon of its kind in hand and its ammunition in the pack.
        if (auto const* archery = dynamic_cast<ArcheryAbility const*>(SpellProfile::getSpellProfile(id))) {
            hero->getInventory().equip(createItem(archery->weaponKind == 0 ? ItemKind::RANGED_LONGBOW_MUNDANE : ItemKind::RANGED_SLING_MUNDANE, 1), false);
            for (ItemID ammo = ItemKind::AMMO_ARROW_NORMAL; ammo <= ItemKind::AMMO_BULLET_RUNE; ++ammo) {
                if (getItemDefinition(ammo).getProperty(ItemProperty::EFFECT) == id) give(ammo);
            }
        }
    }

    // What the cast is aimed at, placed before the game is fingerprinted: the
    // tile of a creature the spell accepts (far along the row, or next door for
    // a spell that reaches only there), or an item in the hero's pack. Tile
    // spells are aimed by the cast itself.
    struct Aim {
        Position2D<short> tile{10, 10};
        std::shared_ptr<Item> item;
    };
    std::optional<Aim> arrange(SpellProfile& profile) {
        switch (profile.getTargetType()) {
        case SpellTargetType::SELF:
        case SpellTargetType::FRIENDLY:
            return Aim{};
        case SpellTargetType::ENEMY: {
            auto* spell = dynamic_cast<CreatureTargetSpell*>(&profile);
            if (!spell) return Aim{{13, 10}, nullptr};
            for (Position2D<short> const at : {Position2D<short>{16, 10}, Position2D<short>{11, 10}}) {
                for (int type = 0; type < CreatureType::COUNT; ++type) {
                    auto const foe = trySpawn(at.x, at.y, CreatureType::Enum(type));
                    if (!foe) continue;
                    if (spell->isValidTarget(*hero, *foe)) return Aim{at, nullptr};
                    level().removeMonster(*foe);
                }
            }
            return Aim{{16, 10}, nullptr};
        }
        case SpellTargetType::ITEM: {
            auto* spell = dynamic_cast<ItemTargetSpell*>(&profile);
            for (ItemID id = 1; spell && id < NUMBER_OF_ITEM_KINDS; ++id) {
                auto item = createItem(id, 1);
                if (!item) continue;
                // A repair wants something worn: a fresh item refused is offered half worn.
                if (spell->filter && !spell->filter(*item)) {
                    item->setDurability(item->getDurability() / 2);
                    if (!spell->filter(*item)) continue;
                }
                hero->pickUpItem(item, false);
                return Aim{{10, 10}, hero->findItemById(id) ? hero->findItemById(id) : item};
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
        }
    }

    // Each spell the sweep casts, in a fresh game of its own seed with the
    // scene dressed and the aim placed; `each` casts it through the function
    // it is handed and looks at what changed.
    template <typename Each>
    void sweep(Each const& each) {
        for (int i = 0; i < SpellID::COUNT; ++i) {
            auto const id = SpellID::Enum(i);
            SpellProfile* profile = SpellProfile::getSpellProfile(id);
            if (!profile || profile->getTargetType() == SpellTargetType::EFFECT) continue;
            if (changesNothingHere(id) || needsASceneOfItsOwn(id)) continue;
            SCOPED_TRACE(spellIDNames[id]);
            startGame(SEED + uint64_t(i));
            dressScene();
            dressSceneFor(id);
            auto const aim = arrange(*profile);
            each(id, std::function<bool()>([&] { return castOnce(*profile, aim); }));
            TearDown();
        }
    }

    // The cast at what `arrange` placed; a tile spell tries the scene's tiles it
    // accepts until one takes it.
    bool castOnce(SpellProfile& profile, std::optional<Aim> const& aim) {
        int const power = 50;  // enough for every spell's threshold (two curses lifted)
        if (profile.getTargetType() == SpellTargetType::ANY) {
            auto* spell = dynamic_cast<TileTargetSpell*>(&profile);
            for (Position2D<short> const& p : tiles) {
                if (spell && !spell->isValidTile(*hero, p)) continue;
                if (cast(profile.getSpellID(), power, p)) return true;
            }
            return false;
        }
        return aim && cast(profile.getSpellID(), power, aim->tile, aim->item);
    }
};

// Casts that answer no by their own rule and still change the game: a stance
// or a switched skill never counts as a cast, so it costs nothing.
bool answersNoByRule(SpellID::Enum id) {
    return (id >= SpellID::COMBAT_STYLE_OFFENSIVE && id <= SpellID::COMBAT_STYLE_CRUSHING_BLOW) ||
           id == SpellID::STEALTH || id == SpellID::AUTO_DISARM_TRAPS;
}

// Spells whose hero cast changes nothing by their own rule: examining a tile
// and opening the map only open a screen (which needs a window this sweep does not have), and the
// chicken curse changes heroes only, while a hero can aim it only at monsters.
bool changesNothingHere(SpellID::Enum id) {
    return id == SpellID::EXAMINE_TILE || id == SpellID::CURSE_CHICKEN || id == SpellID::OPEN_MAP;
}

// Spells this one shared scene cannot set up for: they open a dialog or a
// screen (the item choice of the magic weapon, spell shaping, the star map),
// need what the scene lacks (a summon or a shape to end, a ghost, a weapon to
// coat, a fall), or aim by a cursor whose line the scene's tiles do not give.
// Each is cast with a scene of its own by the test named beside it.
bool needsASceneOfItsOwn(SpellID::Enum id) {
    using S = SpellID;
    struct Elsewhere {
        S::Enum id;
        char const* test;
    };
    static constexpr Elsewhere ids[] = {
        {S::ARCHMAGIC, "HighSchool.SummonsAndScreens"},
        {S::BANISH_GHOSTS, "WitchcraftSchool.EverySpellChangesWhatItShould"},
        {S::DISINTEGRATE, "AirSchool.EverySpellChangesWhatItsRuleSays"},
        {S::DISMISS_SUMMON, "SpecialSkills.EachSkillChangesWhatItShould"},
        {S::DOMINATE_FIRE, "FireSchool.EachSpellChangesWhatItShould"},
        {S::DRAGON_FIRE, "FireSchool.EachSpellChangesWhatItShould"},
        {S::END_SHAPESHIFT, "SpecialSkills.EachSkillChangesWhatItShould"},
        {S::FEATHER_FALL, "AirSchool.EverySpellChangesWhatItsRuleSays (off a shaft and down one)"},
        {S::FIREBALL, "FireSchool.EachSpellChangesWhatItShould"},
        {S::FIRELANCE, "FireSchool.EachSpellChangesWhatItShould"},
        {S::MAGIC_WEAPON, "WarlockSchool.MagicWeaponOffersFourWeaponsAndEnchantsTheChosenOne"},
        {S::SHAPE_MAGIC, "HighSchool.SummonsAndScreens"},
        {S::STAR_SIGHT, "StarSchool.JewelryAndStarSight"},
        {S::STRONG_POISON, "Consumables.EachEffectChangesWhatItShould"},
        {S::WEAK_POISON, "Consumables.EachEffectChangesWhatItShould"},
        // A trap, a boulder, a wall to end on, lava or a lock to aim at.
        {S::REMOVE_TRAP, "ArcaneSchool.EachSpellChangesWhatItShould"},
        {S::BREAK_BOULDER, "EarthSchool.EverySpellChangesWhatItShould"},
        {S::PORTAL, "EarthSchool.EverySpellChangesWhatItShould"},
        {S::CREATE_GOLEM, "EarthSchool.EverySpellChangesWhatItShould"},
        {S::UNEARTH_TREASURE, "EarthSchool.EverySpellChangesWhatItShould"},
        {S::LAVA_TO_ROCK, "FireSchool.EachSpellChangesWhatItShould"},
        {S::OPEN_LOCK, "WitchcraftSchool.EverySpellChangesWhatItShould"},
        // A golem, a summoned skeleton, a sleeper, a foe that is not brave, a
        // gem to trade for a life, a kind to wipe out.
        {S::DESTROY_GOLEM, "EarthSchool.EverySpellChangesWhatItShould"},
        {S::ACCOLATE_DEATH_KNIGHT, "BlackSchool.EverySpellChangesWhatItShould"},
        {S::NIGHTMARE, "IllusionSchool.EverySpellChangesWhatItShould"},
        {S::FEAR, "BlackSchool.EverySpellChangesWhatItShould"},
        {S::CHEAT_DEATH, "BlackSchool.EverySpellChangesWhatItShould"},
        {S::GENOCIDE, "BlackSchool.EverySpellChangesWhatItShould"},
        // A monster's curse and drain want a hero as their target.
        {S::CURSE, "MonsterAbilities.EachAbilityChangesWhatItShould"},
        {S::DRAIN_MANA, "MonsterAbilities.EachAbilityChangesWhatItShould"},
        {S::DIPLOMACY, "CraftingInPlay (the skill opens its dialog)"},
        {S::ENCHANT_WEAPON, "CraftingInPlay (the skill opens its dialog)"},
        {S::MIX_POTIONS, "CraftingInPlay (the skill opens its dialog)"},
        {S::SCRIBE_SCROLL, "CraftingInPlay (the skill opens its dialog)"},
    };
    return std::find_if(std::begin(ids), std::end(ids), [id](Elsewhere const& e) { return e.id == id; }) !=
           std::end(ids);
}

}  // namespace

TEST_F(SpellSweep, EveryDefinedSpellCastByAHeroChangesTheGameOrItsLog) {
    int swept = 0;
    sweep([&](SpellID::Enum id, std::function<bool()> const& castIt) {
        std::string const before = fingerprint();
        bool const took = castIt();
        if (!answersNoByRule(id)) {
            EXPECT_TRUE(took) << "the cast was refused";
        }
        EXPECT_TRUE(fingerprint() != before) << "nothing changed";
        ++swept;
    });
    EXPECT_GT(swept, 0);
}

// What each swept spell has the player hear and see, against the record kept
// beside this file, one spell a line: its name; the pictures of the particles
// it shows, in order (a run of one picture as picture*count, "-" for none);
// the lights it binds to them; the pauses it holds in milliseconds and the
// particles it waits for; the sounds it plays by their files, in order; and
// the lines it writes to the log by their keys (the texts are not loaded). A
// sound, a sparkle, an icon, a picture, a glow, a wait or a line dropped from
// one spell fails here.
// The record is the game's own output: after a deliberate change to what a
// spell shows, run this test once with VORRAK_WRITE_SPELL_SHOWS=1 to write it
// anew, and read its difference before committing it.
TEST_F(SpellSweep, EverySweptSpellPlaysAndShowsWhatItsRecordSays) {
    // The quiet presentation that also keeps each particle's picture, in
    // place of the fixture's for this test.
    struct PicturedPresentation : QuietPresentation {
        explicit PicturedPresentation(Presentation& after) : after(after) { setPresentation(this); }
        ~PicturedPresentation() override { setPresentation(&after); }
        PicturedPresentation(PicturedPresentation const&) = delete;
        PicturedPresentation& operator=(PicturedPresentation const&) = delete;
        std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override {
            // The picture's place under the game's "graphics" folder, wherever that lies.
            std::string picture = properties.sprite ? properties.sprite->getPath() : "-";
            if (size_t const folder = picture.rfind("graphics/"); folder != std::string::npos)
                picture.erase(0, folder + std::string("graphics/").size());
            pictures.push_back(picture);
            return QuietPresentation::spawnParticle(properties);
        }
        Presentation& after;
        std::vector<std::string> pictures;
    } seen(shown);
    auto const file = std::filesystem::path(VORRAK_SOURCE_DIR) / "tests/ability/spell_shows.txt";
    std::map<std::string, std::string> now;
    sweep([&](SpellID::Enum id, std::function<bool()> const& castIt) {
        seen.clear();
        seen.pictures.clear();
        size_t const lights = game().getLightMap().getBoundLightCount();
        castIt();
        std::string line;
        for (size_t i = 0; i < seen.pictures.size();) {
            size_t run = 1;
            while (i + run < seen.pictures.size() && seen.pictures[i + run] == seen.pictures[i]) ++run;
            line += (i > 0 ? " " : "") + seen.pictures[i] + (run > 1 ? "*" + std::to_string(run) : "");
            i += run;
        }
        std::chrono::milliseconds held{0};
        for (auto const pause : seen.pauses) held += pause;
        line += "\t" + std::to_string(game().getLightMap().getBoundLightCount() - lights) + "\t" +
                std::to_string(held.count()) + "\t" + std::to_string(seen.particleWaits) + "\t";
        for (size_t i = 0; i < seen.sounds.size(); ++i) {
            SoundID const sound = seen.sounds[i];
            char const* name = getSoundFileName(sound);
            line += (i > 0 ? " " : "") + std::string(sound == QuietPresentation::BLOW_SOUND ? "blow" : name ? name : "?");
        }
        line += "\t";
        for (size_t i = 0; i < seen.messages.size(); ++i) line += (i > 0 ? " " : "") + seen.messages[i].text;
        now[std::string(spellIDNames[id])] = line;
    });
    ASSERT_FALSE(now.empty());
    if (std::getenv("VORRAK_WRITE_SPELL_SHOWS")) {
        std::ofstream out(file);
        out << "# spell\tparticles\tlights\tpause ms\twaits\tsounds\tlog lines"
               " (written by SpellSweep.EverySweptSpellPlaysAndShowsWhatItsRecordSays)\n";
        for (auto const& [name, line] : now) out << name << "\t" << line << "\n";
        ASSERT_TRUE(out.good()) << file;
        return;
    }
    std::ifstream in(file);
    ASSERT_TRUE(in) << "no record at " << file;
    std::map<std::string, std::string> kept;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        size_t const tab = line.find('\t');
        kept[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
    }
    for (auto const& [name, line] : now) {
        auto const found = kept.find(name);
        EXPECT_TRUE(found != kept.end() && found->second == line)
            << name << " now shows\n  " << line << "\nits record\n  " << (found == kept.end() ? "(no line)" : found->second);
    }
    for (auto const& [name, line] : kept) EXPECT_TRUE(now.count(name)) << name << " is recorded but no longer swept";
}

TEST_F(SpellSweep, EveryDefinedMonsterSpellIsUsedByItsMonster) {
    for (int i = 0; i < SpellID::COUNT; ++i) {
        auto const id = SpellID::Enum(i);
        SpellProfile* profile = SpellProfile::getSpellProfile(id);
        if (!profile) continue;
        // The first monster kind whose abilities hold the spell.
        std::optional<MonsterID::Enum> user;
        for (int m = 1; m < MonsterID::COUNT && !user; ++m) {
            auto const& abilities = MonsterProfile::get(MonsterID::Enum(m)).getAbilities();
            if (std::find(abilities.begin(), abilities.end(), uint16_t(id)) != abilities.end()) user = MonsterID::Enum(m);
        }
        if (!user) continue;
        SCOPED_TRACE(spellIDNames[id]);
        startGame(SEED + uint64_t(i));
        // A thief's hand reaches only next door, into a purse that holds something.
        bool const thief = id == SpellID::PICK_POCKETS;
        Position2D<short> const spot{short(thief ? 11 : 12), 10};
        if (thief) hero->addGold(200, false);
        auto const monster = level().spawnMonster(spot.x, spot.y, *user, false);
        ASSERT_NE(monster, nullptr);
        std::string const used =
            vorrak::formatTranslated("[CREATURE_USES_ABILITY]", monster->getName(), profile->getName());
        // It picks among its abilities and may fumble: its turns go on until it used this one.
        bool seen = false;
        for (int turn = 0; turn < 200 && !seen; ++turn) {
            hero->setHitPoints(hero->getAttribute(AttributeID::MAX_HEALTH));
            hero->setPosition({10, 10}, 1);
            if (monster->isAlive() && monster->getPosition() != spot) {
                level().removeMonster(*monster);
                monster->setPosition(spot, 1);
            }
            if (!monster->isAlive()) break;
            monster->takeTurn();
            seen = logged(used);
        }
        EXPECT_TRUE(seen) << "the monster never used it";
        TearDown();
    }
}

TEST_F(SpellSweep, ASeededGameThatCastsTheseSchoolsSavesTheSameBytesTwice) {
    auto const play = [this] {
        startGame(SEED);
        dressScene();
        auto const foe = spawn(13, 10, CreatureType::ANIMAL, 30);
        cast(SpellID::WORD_OF_HEALING, 20);
        cast(SpellID::DRAIN_LIFE, 20, {13, 10});
        cast(SpellID::ANIMATE_SKELETON, 20, {10, 12});
        cast(SpellID::FROST_BOLT, 20, {13, 10});
        cast(SpellID::RAINFALL, 20);
        cast(SpellID::BONFIRE, 20, {10, 16});
        cast(SpellID::PESTILENCE, 20);
        cast(SpellID::FREEZE_WATER, 20, {11, 10});
        cast(SpellID::REMOVE_CURSES, 60);
        // The schools' bolts, blasts and buffs, a shot, a theft, a song, a drink and a stance.
        for (auto id : {SpellID::FIRE_BOLT, SpellID::SPARK, SpellID::ACID, SpellID::COSMIC_BLAST, SpellID::STARFIRE,
                        SpellID::CHAOS, SpellID::EXORCISM})
            cast(id, 30, {13, 10});
        cast(SpellID::METEOR, 30, {14, 12});
        for (auto id : {SpellID::POISON_PROTECTION, SpellID::VITALITY, SpellID::RESTORATION, SpellID::TRUE_HEALING,
                        SpellID::PROTECTIVE_CHARM, SpellID::CHRONO_SHIELD, SpellID::TELEPORT_SHIELD,
                        SpellID::EARTHEN_STRENGTH, SpellID::WITCH_SIGHT, SpellID::INVISIBILITY, SpellID::INTOXICATE,
                        SpellID::WAR_DRUMS, SpellID::COMBAT_STYLE_OFFENSIVE, SpellID::TIME_STOP})
            cast(id, 30);
        cast(SpellID::ILLUSION, 30, {11, 11});
        dressSceneFor(SpellID::ARROW_SHOCK);
        cast(SpellID::ARROW_SHOCK, 0, {13, 10});
        if (trySpawn(11, 10, CreatureType::HUMANOID)) cast(SpellID::PICK_POCKETS, 0, {11, 10});
        return bodyOf(game());
    };
    std::string const first = play();
    TearDown();
    std::string const second = play();
    ASSERT_EQ(first.size(), second.size());
    auto const differ = std::mismatch(first.begin(), first.end(), second.begin());
    EXPECT_TRUE(differ.first == first.end()) << "the saves differ from byte " << (differ.first - first.begin());
}

}  // namespace vorrak::ability
