/*
 * Shows SDL message boxes and opens web addresses, unless a test handler or the switch steps in
 * first. Each of the three calls decides in the same order: an installed handler answers, even
 * while boxes are disabled; then the switch may refuse; only after that is SDL called. The switch
 * is atomic and the handlers share one mutex, so either can be changed from another thread.
 */
#include "platform/message_box.h"

#include <atomic>
#include <mutex>

namespace vorrak::platform {
namespace {
std::atomic<bool> boxesEnabled{true};

std::mutex handlersMutex;  // leaf: the test handlers
testing::ChoiceHandler choiceHandler;
testing::URLHandler urlHandler;
testing::SimpleBoxHandler simpleBoxHandler;
}  // namespace

void setMessageBoxesEnabled(bool enabled) { boxesEnabled = enabled; }
bool messageBoxesEnabled() { return boxesEnabled; }

bool showSimpleMessageBox(Uint32 flags, std::string const& title, std::string const& text, SDL_Window* parent) {
    // Copied under the lock but called after it is released: a handler may then install or clear
    // handlers itself without deadlocking on the mutex.
    testing::SimpleBoxHandler handler;
    {
        std::lock_guard lock(handlersMutex);
        handler = simpleBoxHandler;
    }
    if (handler) return handler(flags, title, text, parent);
    if (!boxesEnabled) return false;
    return SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), parent) == 0;
}

int showChoiceBox(Uint32 flags, std::string const& title, std::string const& text,
                  std::vector<ChoiceButton> const& buttons) {
    testing::ChoiceHandler handler;
    {
        std::lock_guard lock(handlersMutex);
        handler = choiceHandler;
    }
    if (handler) return handler(title, text, buttons);
    if (!boxesEnabled) return -1;

    std::vector<SDL_MessageBoxButtonData> data;
    data.reserve(buttons.size());
    // SDL gets pointers into the caller's strings, so the buttons must stay unchanged until the
    // blocking call returns.
    for (ChoiceButton const& button : buttons) data.push_back({button.flags, button.id, button.text.c_str()});
    SDL_MessageBoxData const box{flags,
                                 nullptr,
                                 title.c_str(),
                                 text.c_str(),
                                 static_cast<int>(data.size()),
                                 data.data(),
                                 nullptr};
    int chosen = -1;
    // A failure gives the same -1 as a closed box, so no button should use -1 as its id.
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
    return chosen;
}

bool openURL(std::string const& url) {
    testing::URLHandler handler;
    {
        std::lock_guard lock(handlersMutex);
        handler = urlHandler;
    }
    if (handler) return handler(url);
    if (!boxesEnabled) return false;
    return SDL_OpenURL(url.c_str()) == 0;
}

namespace testing {
void setChoiceHandler(ChoiceHandler handler) {
    std::lock_guard lock(handlersMutex);
    choiceHandler = std::move(handler);
}
void setURLHandler(URLHandler handler) {
    std::lock_guard lock(handlersMutex);
    urlHandler = std::move(handler);
}
void setSimpleBoxHandler(SimpleBoxHandler handler) {
    std::lock_guard lock(handlersMutex);
    simpleBoxHandler = std::move(handler);
}
}  // namespace testing

}  // namespace vorrak::platform
