// Where the running game's spell screens are installed.
#include "ability/spell_screens.h"

namespace vorrak::ability {

namespace {
QuietSpellScreens quietScreens;
SpellScreens* installedScreens = nullptr;
}  // namespace

SpellScreens& SpellScreens::current() { return installedScreens ? *installedScreens : quietScreens; }
void SpellScreens::install(SpellScreens* screens) { installedScreens = screens; }

}  // namespace vorrak::ability
