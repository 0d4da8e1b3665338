#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "bootstrap/BootstrapStepRunner.h"
#include "bootstrap/BootstrapSteps.h"
#include "core/state/Override.h"
#include "core/state/ProviderLogObserver.h"

namespace velqor {

class ProviderContainer;
class TimerScheduler;

// The start-up sequence: brings the application from its entry point to the
// mounted root view, one logged step after another, and owns the root state
// container (kept until the Bootstrap is destroyed at quit).
class Bootstrap {
  public:
    struct Options {
        // Extra overrides of the root container besides the environment (the
        // host's platform registry; fakes in tests).
        std::vector<Override> overrides;
        // Times the tolerant steps' limits; the system one when null.
        TimerScheduler* scheduler = nullptr;
        // Measures the steps and the whole start-up; a steady clock when empty.
        BootstrapStepRunner::Clock clock;
        // Mounts the root view into the window (RootViewLoader in the app).
        std::function<void(ProviderContainer&)> mountRoot;
    };

    Bootstrap(Options options, BootstrapSteps steps);
    ~Bootstrap();
    Bootstrap(const Bootstrap&) = delete;
    Bootstrap& operator=(const Bootstrap&) = delete;

    // The sequence; completes once the root view is mounted and throws the
    // error of the step that failed. Runs once.
    QCoro::Task<void> run();

    // The root container; null before run() created it.
    ProviderContainer* container() const { return container_.get(); }
    bool mounted() const { return mounted_; }

    // Routes uncaught event-loop errors (and the engine's warnings, through
    // logFrameworkError) to the "app" logger.
    static void installErrorHandlers();
    static void logFrameworkError(const QString& text);
    static void logPlatformError(const AnyError& error);

  private:
    Options options_;
    BootstrapSteps steps_;
    ProviderLogObserver observer_;
    std::unique_ptr<ProviderContainer> container_;
    bool started_ = false;
    bool mounted_ = false;
};

}  // namespace velqor
