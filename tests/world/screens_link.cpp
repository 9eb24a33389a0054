// Some tile rules are played in a game the menus start, in the headless window
// of the GUI tests and with the screens' test support: their sources are
// compiled into this program too, so the folders share one definition of each.
#include "../gui/gui_environment.cpp"
#include "../screens/screen_support.cpp"
