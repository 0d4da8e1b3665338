/*
 * Runs the application's root view in a window of its own and turns what it shows into pictures.
 * The constructor publishes the stores and builds the provider container; start() loads the
 * preferences, mounts the root view and waits for the home page; goNamed() then moves the router
 * and capture() writes the image. The waits go through waitUntil(), which polls a condition while
 * it pumps events on the calling thread, so coroutines and QML move on during those calls. start()
 * comes first, because root_ is empty until it has run.
 */
#include "RenderSession.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QThread>

#include "core/app_info/AppInfoProvider.h"
#include "core/app_info/EnvironmentProvider.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/preferences/ThemePreferencesProvider.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/app/data/CoreServiceInitProvider.h"
#include "features/app/data/GuiAppLifecycle.h"
#include "features/app/widget/RootView.h"
#include "platform/preferences/InMemorySecureStore.h"
#include "platform/preferences/JsonFilePreferenceStore.h"

namespace velqor {

namespace {

// What start-up has done before the root view mounts: the preferences and
// the build's information loaded; then the user's stored theme mode and
// locale.
QCoro::Task<void> prepareRender(ProviderContainer* container, AppThemeMode mode, AppLocale locale) {
    // An exception from one of these awaits skips the steps after it and surfaces in run(), which
    // logs its text and answers false.
    co_await container->future(preferencesStoreProvider);
    co_await container->future(appInfoProvider);
    co_await container->notifier(themePreferencesProvider).changeThemeMode(mode);
    co_await container->notifier(localePreferencesProvider).changeLocale(locale);
}

// Searches depth first and tests `root` before its descendants, so an outer object wins over an
// inner one of the same name. A null `root` gives null, which lets callers pass a root object that
// does not exist yet.
QObject* findNamed(QObject* root, const QString& name) {
    if (root == nullptr) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QObject* child : root->children()) {
        if (QObject* found = findNamed(child, name)) {
            return found;
        }
    }
    // Items a Loader, Repeater or StackView makes may have no object parent.
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems()) {
            // Children whose object parent is `root` were already searched by the loop above.
            // Without this test such a subtree would be walked twice at each level, and the cost
            // would double with the depth.
            if (child->parent() != root) {
                if (QObject* found = findNamed(child, name)) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace

RenderSession::RenderSession(Options options) : options_(std::move(options)) {
    // The store's file lies in data_, and the container gets a plain pointer to registry_. Both
    // members are declared before container_, so they are destroyed after it; keep that order.
    registry_.publish<platform::PreferenceStore>(
        std::make_shared<platform::JsonFilePreferenceStore>(
            QDir(data_.path()).filePath(QStringLiteral("preferences.json"))));
    registry_.publish<platform::SecureStore>(std::make_shared<platform::InMemorySecureStore>());
    std::vector<Override> overrides{environmentProvider.overrideWithValue(Environment::prod),
                                    coreServiceInitProvider.overrideWithValue(nullptr),
                                    platformRegistryProvider.overrideWithValue(&registry_)};
    // The elements are moved out, so options_.overrides is spent after this loop. The mode, locale
    // and size stay intact for start().
    for (auto& extra : options_.overrides) {
        overrides.push_back(std::move(extra));
    }
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    lifecycle_ = std::make_unique<GuiAppLifecycle>();
}

RenderSession::~RenderSession() {
    // The root view leaves the window before its holders go.
    view_.setSource(QUrl());
    // root_ was built over the container, the appearance and the lifecycle, so it goes while they
    // still exist. Left to member order, view_ would be destroyed before root_, as it is declared
    // last.
    root_.reset();
}

bool RenderSession::start() {
    if (!run(prepareRender(container_.get(), options_.mode, options_.locale), "preferences")) {
        return false;
    }
    RootView::Services services{*container_, appearance_, *lifecycle_};
    services.firstRunSteps = [] {
        FirstRunRoutine::Steps steps;
        steps.introCompleted = [] { return true; };
        return steps;
    };
    root_ = std::make_unique<RootView>(std::move(services));
    root_->setNotificationController(container_->read(inAppNotificationControllerProvider).get());
    view_.resize(options_.size);
    // With the window at the origin and the default size of 868 by 668, the pointer goes to (968,
    // 768), outside both edges.
    view_.setPosition(0, 0);
    // The pointer away from the window: no row shows hovered.
    QCursor::setPos(options_.size.width() + 100, options_.size.height() + 100);
    root_->mount(view_);
    view_.show();
    if (!waitUntil([this] { return shown(QStringLiteral("homePage")); })) {
        qCritical("the home page did not show (at %s)",
                  qPrintable(container_->notifier(appRouterProvider).location()));
        return false;
    }
    return true;
}

bool RenderSession::goNamed(const QString& name, const QVariantMap& params) {
    auto& router = container_->notifier(appRouterProvider);
    // Some routes exist only in some states (the profile routes once a
    // profile is stored): the router's configuration follows them.
    if (!waitUntil([&] { return router.config().findByName(name) != nullptr; })) {
        qCritical("there is no route named %s", qPrintable(name));
        return false;
    }
    router.goNamed(name, params);
    // A page's frame is named "page:" plus its route, so "logs" waits for "page:logs". If that
    // frame is already on screen, the first check passes at once.
    const QString frame = QStringLiteral("page:") + name;
    if (!waitUntil([&] { return shown(frame); })) {
        qCritical("the page of %s did not show (at %s)", qPrintable(name),
                  qPrintable(container_->notifier(appRouterProvider).location()));
        return false;
    }
    return true;
}

QObject* RenderSession::find(const QString& name) const {
    if (QObject* found = findNamed(view_.contentItem(), name)) {
        return found;
    }
    return findNamed(view_.rootObject(), name);
}

// Judges only the first object that find() meets, and answers false when it is not an item.
// isVisible() already reflects the ancestors but opacity() does not, hence the climb: a button at
// opacity 1 inside a page at 0 is not shown. Only exactly 0 counts as faded out, so a page halfway
// through its fade passes, and capture() has to settle first.
bool RenderSession::shown(const QString& name) const {
    auto* item = qobject_cast<QQuickItem*>(find(name));
    if (item == nullptr) {
        return false;
    }
    for (QQuickItem* at = item; at != nullptr; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() == 0) {
            return false;
        }
    }
    return true;
}

// `outcome` has no value while the task runs, an empty string after a normal end and the error's
// text after an exception. It is shared because a task that misses the limit may still write to it
// after this method has returned.
bool RenderSession::run(QCoro::Task<void> task, const char* what) {
    // Not QCoro::waitFor: it never returns for a task that ends at once.
    auto outcome = std::make_shared<std::optional<QString>>();
    // The task and the result are parameters, not captures: parameters live in the coroutine's
    // frame, while captures would vanish with this temporary lambda at the end of the statement.
    [](QCoro::Task<void> running,
       std::shared_ptr<std::optional<QString>> result) -> QCoro::Task<void> {
        try {
            co_await std::move(running);
            *result = QString();
        } catch (const std::exception& error) {
            *result = QString::fromUtf8(error.what());
        } catch (...) {
            *result = QStringLiteral("unknown error");
        }
    }(std::move(task), outcome);
    if (!waitUntil([&] { return outcome->has_value(); })) {
        qCritical("%s did not finish", what);
        return false;
    }
    if (!(*outcome)->isEmpty()) {
        qCritical("%s failed: %s", what, qPrintable(**outcome));
        return false;
    }
    return true;
}

// Tests `done` before the deadline, so a condition that already holds succeeds even with a limit
// of 0, and without handling any event. `done` runs once per turn and should be cheap.
bool RenderSession::waitUntil(const std::function<bool()>& done, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns as soon as nothing is pending; the short sleep keeps the loop
        // from spinning on the processor.
        QThread::msleep(5);
    }
    return true;
}

// The condition never holds, so the wait always uses its whole limit, and the false it answers
// means nothing here.
void RenderSession::settle(int ms) {
    waitUntil([] { return false; }, ms);
}

int RenderSession::capture(const QString& out) {
    // Transitions, fades and the theme's colour animation run their course.
    settle(900);
    // save() takes the format from the file's suffix, so `out` needs one that Qt can write, such
    // as .png.
    const QImage image = view_.grabWindow();
    if (image.isNull() || !image.save(out)) {
        qCritical("cannot write %s", qPrintable(out));
        return 1;
    }
    return 0;
}

}  // namespace velqor
