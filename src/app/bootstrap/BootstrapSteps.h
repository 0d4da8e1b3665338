#pragma once

#include <QCoro/QCoroTask>
#include <functional>

namespace velqor {

class ProviderContainer;

// What each start-up step awaits, one function per step. `standard()` gives
// the application's own; tests replace single steps with fakes. Every
// function takes the root container and fails by throwing.
struct BootstrapSteps {
    using Step = std::function<QCoro::Task<void>(ProviderContainer*)>;

    Step directories;
    Step appInfo;
    Step preferences;
    // Whether error reporting is on; awaited outside the step runner.
    std::function<QCoro::Task<bool>(ProviderContainer*)> analyticsEnabled;
    Step analytics;
    Step preferencesMigration;
    Step windowController;
    // Shows the window without taking the focus (no silent start).
    Step showWindow;
    Step autoStart;
    Step logsRepository;
    Step profileRepository;
    Step translations;
    Step activeProfile;
    Step tavrinCore;
    Step systemTray;

    static BootstrapSteps standard();
};

}  // namespace velqor
