/*
 * Joins the app's preferences, theme, lifecycle and first-run work to one QML window. mount()
 * prepares the engine, loads the QML and then calls start(), which subscribes to the providers,
 * handles the current lifecycle state and queues the first-run routine. Theme mode, locale and
 * system appearance all meet in applyTheme(), which also sets the application font. Work that must
 * wait for a frame goes through one scheduler, and those callbacks hold the view weakly because it
 * may be gone by then. The container, appearance and lifecycle objects are plain references and
 * must outlive the view.
 */
#include "features/app/widget/RootView.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include "core/analytics/InteractionRecorder.h"
#include "core/analytics/ReportingHubProvider.h"
#include "core/async/FireAndForget.h"
#include "core/localization/TranslationsProvider.h"
#include "core/logger/Logger.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/preferences/Preferences.h"
#include "core/preferences/ThemePreferencesProvider.h"
#include "core/router/Breakpoint.h"
#include "core/router/BreakpointProviders.h"
#include "core/state/ProviderContainer.h"
#include "core/theme/PersianFont.h"
#include "core/widget/QuickFrameScheduler.h"
#include "features/app/data/AppLifecycle.h"
#include "features/app/data/CoreServiceInitProvider.h"
#include "features/app/data/FirstRunChoice.h"
#include "features/app/notifier/AccountSessionLinkProvider.h"
#include "features/profile/notifier/ForegroundProfilesUpdateNotifierProvider.h"
#include "features/system_tray/notifier/SystemTrayNotifierProvider.h"
#include "platform/appearance/SystemAppearance.h"

namespace velqor {
namespace {

const Logger& appLogger() {
    return Logger::named(QStringLiteral("App"));
}

}  // namespace

RootView::RootView(Services services, QObject* parent)
    : QObject(parent),
      container_(services.container),
      appearance_(services.appearance),
      lifecycle_(services.lifecycle),
      frames_(services.frames),
      firstRunSteps_(std::move(services.firstRunSteps)),
      followPreferences_(services.followPreferences),
      toasts_(services.container.scheduler()),
      defaultFont_(QGuiApplication::font()) {
    // The theme is applied here already, with system mode and English, so it is set before mount()
    // exposes it to QML.
    connect(&appearance_, &platform::SystemAppearance::changed, this, &RootView::applyTheme);
    applyTheme();
}

RootView::~RootView() {
    // The callbacks capture this object, so they are dropped before anything else is torn down.
    subscriptions_.clear();
    if (!appliedFamily_.isEmpty()) {
        // The font belongs to the whole application and would otherwise outlive the view that set
        // it.
        QGuiApplication::setFont(defaultFont_);
    }
}

void RootView::mount(QQuickView& view) {
    QQmlEngine& engine = *view.engine();
    // The app's QML module lives in the resources under qrc:/Velqor/App.
    engine.addImportPath(QStringLiteral("qrc:/"));
    container_.exposeTo(engine);
    QQmlContext* context = engine.rootContext();
    // These names must exist before setSource() below, because the QML bindings look them up while
    // the file loads.
    context->setContextProperty(QStringLiteral("Theme"), &theme_);
    context->setContextProperty(QStringLiteral("Toasts"), &toasts_);
    context->setContextProperty(QStringLiteral("Strings"), &strings_);
    for (QObject* object : {static_cast<QObject*>(this), static_cast<QObject*>(&theme_),
                            static_cast<QObject*>(&toasts_), static_cast<QObject*>(&strings_)}) {
        // The four objects are this view and its members; the QML engine's garbage collector must
        // never delete them.
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    }
    if (frames_ == nullptr) {
        auto frames = std::make_unique<QuickFrameScheduler>(&view);
        frames_ = frames.get();
        ownFrames_ = std::move(frames);
    }
    if (!recorder_) {
        // Breadcrumbs go to the reporting hub once start-up has made it and
        // while reporting is on; before that they are dropped.
        recorder_ = std::make_unique<InteractionRecorder>(
            view, [container = &container_](const ReportBreadcrumb& crumb) {
                if (!container->exists(reportingHubProvider)) {
                    return;
                }
                const auto hub = container->read(reportingHubProvider);
                if (hub && hub->isEnabled()) {
                    hub->addBreadcrumb(crumb, {});
                }
            });
    }
    view.setTitle(title());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // A view that already has a root object keeps it, and only the property below is set.
    if (view.rootObject() == nullptr) {
        view.setSource(QUrl(QStringLiteral("qrc:/Velqor/App/Main.qml")));
    }
    // The root stays null when the QML fails to load; start() still runs then.
    if (QQuickItem* root = view.rootObject()) {
        root->setProperty("rootView", QVariant::fromValue(this));
    }
    start();
}

void RootView::start() {
    if (started_) {
        return;
    }
    // Set before the subscriptions, so a second start() cannot register them twice.
    started_ = true;

    // Theme mode and locale: every change shows at once.
    if (followPreferences_) {
        subscriptions_.push_back(container_.listen(
            themePreferencesProvider,
            [this](const auto&, const AppThemeMode& mode) { setThemeMode(mode); }, true));
        subscriptions_.push_back(container_.listen(
            localePreferencesProvider,
            [this](const auto&, const AppLocale& locale) { setLocale(locale); }, true));
        subscriptions_.push_back(syncStringsWithTranslations(container_, strings_));
    }

    // Lifecycle: the state the platform last reported, then every change.
    connect(&lifecycle_, &AppLifecycle::stateChanged, this,
            [this](AppLifecycleState state) { lifecycleChanged(state, false); });
    // Marked as the first build because lifecycleState_ starts empty: with no report yet, the two
    // empty states would compare equal and "null" would not be logged.
    lifecycleChanged(lifecycle_.state(), true);

    // Keeps the tray alive for as long as the view lives.
    subscriptions_.push_back(
        container_.listen(systemTrayNotifierProvider, [](const auto&, const auto&) {}));

    // The periodic subscription refresh runs for as long as the view lives.
    subscriptions_.push_back(container_.listen(foregroundProfilesUpdateNotifierProvider,
                                               [](const auto&, const auto&) {}));

    // Account session errors are only logged here.
    if (auto session = container_.read(accountSessionLinkProvider)) {
        subscriptions_.push_back(session->listenErrors([](const AnyError& error) {
            appLogger().error(QStringLiteral("account session failed"), error, error.stackTrace);
        }));
    }

    // The first-run routine, once, after the first frame.
    frames().afterFrame([self = QPointer<RootView>(this)] {
        if (!self) {
            return;
        }
        // The steps are fetched when the frame has passed, not when start() runs.
        auto steps = self->firstRunSteps_ ? self->firstRunSteps_() : self->defaultFirstRunSteps();
        fireAndForget(FirstRunRoutine::run(std::move(steps)), "first-run routine");
    });
}

void RootView::measureWidth(double width) {
    // measured_ starts empty, so the first width always passes the check. It is updated at once
    // rather than after the frame, so further widths of the same class queue nothing more.
    const Breakpoints breakpoint = Breakpoint::classify(width);
    if (measured_ == breakpoint) {
        return;
    }
    measured_ = breakpoint;
    // The class is captured by value, so a queued update keeps its own class even if measured_
    // changes before it runs.
    frames().afterFrame([self = QPointer<RootView>(this), breakpoint] {
        if (self) {
            self->container_.notifier(activeBreakpointNotifierProvider).update(breakpoint);
        }
    });
}

void RootView::onResume() {
    // Both calls only start their work, so a slow core set-up does not hold back the session
    // re-check.
    if (auto core = container_.read(coreServiceInitProvider)) {
        fireAndForget(core->init(), "core set-up on resume");
    }
    if (auto session = container_.read(accountSessionLinkProvider)) {
        session->recheckOnForeground();
    }
}

void RootView::setThemeMode(AppThemeMode mode) {
    mode_ = mode;
    applyTheme();
}

void RootView::setLocale(AppLocale locale) {
    if (locale == locale_) {
        return;
    }
    locale_ = locale;
    // Qt's default locale and the theme are both in place before the signal, so bindings that
    // rerun on it see the new language throughout.
    QLocale::setDefault(locale.platformLocale());
    applyTheme();
    emit localeChanged();
}

void RootView::setNotificationController(InAppNotificationController* controller) {
    toasts_.attach(controller);
}

FrameScheduler& RootView::frames() {
    if (frames_ == nullptr) {
        // Not mounted in a window: nothing renders, run on the next turn.
        ownFrames_ = std::make_unique<QuickFrameScheduler>(nullptr);
        frames_ = ownFrames_.get();
    }
    return *frames_;
}

void RootView::applyTheme() {
    const AppTheme theme = AppTheme::of(mode_, locale_);
    if (theme.fontFamily == AppTheme::persianFontFamily) {
        // The bundled face must stand in for the family before any text asks
        // for it; other locales never load it.
        PersianFont::install();
    }
    theme_.apply(theme, appearance_.prefersDark());
    // Read back after apply(), so the application font follows the theme now in force.
    applyFont(theme_.fontFamily());
}

void RootView::applyFont(const QString& family) {
    // appliedFamily_ starts empty, so an empty family changes nothing until a named one has been
    // set; after that, it restores the default font.
    if (family == appliedFamily_) {
        return;
    }
    appliedFamily_ = family;
    if (family.isEmpty()) {
        QGuiApplication::setFont(defaultFont_);
        return;
    }
    // Starts from the saved default rather than the current font, so size and weight stay the
    // default's and nothing carries over from an earlier family.
    QFont font = defaultFont_;
    font.setFamilies({family});
    QGuiApplication::setFont(font);
}

void RootView::lifecycleChanged(std::optional<AppLifecycleState> state, bool firstBuild) {
    if (!firstBuild && state == lifecycleState_) {
        return;
    }
    lifecycleState_ = state;
    appLogger().info(QStringLiteral("current app state"));
    appLogger().info(state ? toText(*state) : QStringLiteral("null"));
    // This holds at the first build too: a view started while the app is already active sets the
    // core up at once. An empty state never equals resumed.
    if (state == AppLifecycleState::resumed) {
        onResume();
    }
}

FirstRunRoutine::Steps RootView::defaultFirstRunSteps() {
    FirstRunRoutine::Steps steps;
    // The steps capture the container, not this view, so the routine can go on after the view is
    // gone, but the container must outlive it.
    ProviderContainer* container = &container_;
    steps.introCompleted = [container] { return container->read(Preferences::introCompleted); };
    steps.completeIntro = [container]() {
        return container->notifier(Preferences::introCompleted).update(true);
    };
    // FirstRunChoice::run() logs a failed choice and sets introCompleted itself; completeIntro
    // then writes the same true again, which leaves the flag unchanged.
    steps.autoSelectRegion = [container]() { return FirstRunChoice::run(container); };
    return steps;
}

}  // namespace velqor
