#pragma once

#include <QCoro/QCoroTask>
#include <functional>

namespace velqor {

// What the root view runs once per process after its first frame: on a fresh
// installation (intro not completed) the region and language choice, then
// the intro is marked completed whether the choice succeeded or not; a
// failed choice is logged as a warning "first-run region auto-select failed"
// on the logger "App" and never reaches the user.
class FirstRunRoutine {
  public:
    struct Steps {
        std::function<bool()> introCompleted;
        // Empty: no choice to make (the intro is still marked completed).
        std::function<QCoro::Task<void>()> autoSelectRegion;
        std::function<QCoro::Task<void>()> completeIntro;
    };

    static QCoro::Task<void> run(Steps steps);
};

}  // namespace velqor
