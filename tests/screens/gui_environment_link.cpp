// The screens' tests run in the GUI tests' headless environment; its source is
// compiled into this program too, so both folders share one definition of it.
#include "../gui/gui_environment.cpp"
