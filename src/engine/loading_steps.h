// The loading sequence of start-up: what runs behind each percentage of the bar.
#pragma once

#include <span>

namespace vorrak {

struct LoadingStep {
    int percent;         // the bar drawn before the step runs
    bool (*applies)();   // null: always; otherwise the row (and its bar) is skipped when false
    void (*run)();       // null: nothing runs after the bar
};

std::span<LoadingStep const> loadingSteps();

}  // namespace vorrak
