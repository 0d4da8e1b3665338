#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSize>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "core/directories/AppDirectoriesProvider.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/app/data/CoreServiceInitProvider.h"
#include "features/app/data/FirstRunRoutine.h"
#include "features/app/data/GuiAppLifecycle.h"
#include "features/app/widget/RootView.h"
#include "platform/appearance/PaletteSystemAppearance.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/preferences/InMemorySecureStore.h"
#include "platform/preferences/JsonFilePreferenceStore.h"

// The benchmarks' window: the application's root view in a QQuickView,
// mounted as start-up mounts it once its sequence is through (the
// introduction already seen), over holders of the benchmark's own, with its
// folders and preferences in a temporary directory and without the core
// library. Signed in, start-up's own opening of the folders and preferences
// comes first, and the router shows the home page.
//
//   RootViewBenchWindow window({.signedIn = true, .overrides = featureBindings()});
//   if (!window.showHome()) { state.SkipWithError("the home page did not show"); }
namespace velqor::bench {

class RootViewBenchWindow {
  public:
    struct Options {
        // The account's token in the secure store: the router goes home.
        bool signedIn = false;
        // Follow the stored theme, locale and texts (RootView::Services).
        bool followPreferences = true;
        QSize size{868, 668};
        // Before the window's own (featureBindings() for the router's inputs).
        std::vector<Override> overrides;
        // Platform services the benchmark publishes itself (deep links, ...).
        std::function<void(platform::PluginRegistry&)> publish;
    };

    // The GUI application every window benchmark of this process uses; false
    // when another kind of application came first.
    static bool ensureApplication() {
        if (auto* existing = QCoreApplication::instance()) {
            return qobject_cast<QGuiApplication*>(existing) != nullptr;
        }
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        QQuickStyle::setStyle(QStringLiteral("Material"));
        static int argc = 1;
        static char name[] = "velqor-bench";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);  // lives for the whole process
        QCoreApplication::setApplicationName(QStringLiteral("Velqor"));
        return true;
    }

    // Turns the event loop until `done` or `limitMs` passed; whether done.
    static bool processUntil(const std::function<bool()>& done, int limitMs) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > limitMs) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    explicit RootViewBenchWindow(Options options) : options_(std::move(options)) {
        const QString base = data_.path();
        QDir().mkpath(base + QStringLiteral("/tmp"));
        registry_.publish<platform::PreferenceStore>(
            std::make_shared<platform::JsonFilePreferenceStore>(
                QDir(base).filePath(QStringLiteral("preferences.json"))));
        QHash<QString, QString> secrets;
        if (options_.signedIn) {
            secrets.insert(QStringLiteral("jwt_token"), QStringLiteral("bench"));
            secrets.insert(QStringLiteral("user_email"), QStringLiteral("bench@example.com"));
        }
        registry_.publish<platform::SecureStore>(
            std::make_shared<platform::InMemorySecureStore>(std::move(secrets)));
        if (options_.publish) {
            options_.publish(registry_);
        }
        auto overrides = std::move(options_.overrides);
        overrides.push_back(coreServiceInitProvider.overrideWithValue(nullptr));
        overrides.push_back(platformRegistryProvider.overrideWithValue(&registry_));
        overrides.push_back(appDirectoriesProvider.overrideWithValue(
            Directories{base, base + QStringLiteral("/tmp"), base}));
        container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    ~RootViewBenchWindow() {
        view_.setSource(QUrl());
        root_.reset();
    }
    RootViewBenchWindow(const RootViewBenchWindow&) = delete;
    RootViewBenchWindow& operator=(const RootViewBenchWindow&) = delete;

    // Opens the folders and the preferences as start-up does, then mounts
    // and shows the root view; false when one of them failed.
    bool mount() {
        if (root_) {
            return true;
        }
        if (options_.followPreferences || options_.signedIn) {
            container_->future(appDirectoriesProvider);
            container_->future(preferencesStoreProvider);
            const bool opened = processUntil(
                [&] {
                    const auto store = container_->read(preferencesStoreProvider);
                    return store.hasError() || (store.value() && *store.value());
                },
                kStepLimitMs);
            if (!opened || container_->read(preferencesStoreProvider).hasError()) {
                return false;
            }
        }
        RootView::Services services{*container_, appearance_, lifecycle_};
        services.followPreferences = options_.followPreferences;
        services.firstRunSteps = [] {
            FirstRunRoutine::Steps steps;
            steps.introCompleted = [] { return true; };
            return steps;
        };
        root_ = std::make_unique<RootView>(std::move(services));
        view_.setResizeMode(QQuickView::SizeRootObjectToView);
        view_.resize(options_.size);
        root_->mount(view_);
        view_.show();
        return true;
    }

    // Mounts and waits for the home page.
    bool showHome() {
        if (!mount()) {
            return false;
        }
        // Keys go to the active window only.
        view_.requestActivate();
        return processUntil([&] { return view_.isActive() && named(QStringLiteral("homePage")); },
                            kStepLimitMs);
    }

    QQuickView& view() { return view_; }
    ProviderContainer& holders() { return *container_; }
    // The first item of the window's item tree called `name`, popups
    // included (pages in a stack are not QObject children of the root).
    QQuickItem* named(const QString& name) { return firstNamed(view_.contentItem(), name); }

    static constexpr int kStepLimitMs = 10000;

  private:
    static QQuickItem* firstNamed(QQuickItem* at, const QString& name) {
        if (at == nullptr) {
            return nullptr;
        }
        if (at->objectName() == name) {
            return at;
        }
        for (auto* child : at->childItems()) {
            if (auto* found = firstNamed(child, name)) {
                return found;
            }
        }
        return nullptr;
    }

    Options options_;
    QTemporaryDir data_;
    platform::PluginRegistry registry_{nullptr};
    std::unique_ptr<ProviderContainer> container_;
    platform::PaletteSystemAppearance appearance_;
    GuiAppLifecycle lifecycle_;
    std::unique_ptr<RootView> root_;
    QQuickView view_;
};

}  // namespace velqor::bench
