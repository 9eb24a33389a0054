#include "platform/message_box.h"

#include <atomic>

namespace vorrak::platform {
namespace {
std::atomic<bool> boxesEnabled{true};
}

void setMessageBoxesEnabled(bool enabled) { boxesEnabled = enabled; }
bool messageBoxesEnabled() { return boxesEnabled; }

bool showSimpleMessageBox(Uint32 flags, std::string const& title, std::string const& text) {
    if (!boxesEnabled) return false;
    return SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace vorrak::platform
