// velqor-render-settings-page: renders one settings page to a PNG, for people
// to look at. Run it under a real X server (xvfb-run, QT_QPA_PLATFORM=xcb).
//
//   velqor-render-settings-page --page SettingsPage --mode light [--locale fa] --out file.png
//
// The preferences live in a file under --data (a fresh directory); --state
// fills in a few values so that the page shows its interesting rows.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include "RenderCapture.h"
#include "core/app_info/AppInfoProvider.h"
#include "core/async/FireAndForget.h"
#include "core/localization/AppLocale.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/router/PageRegistry.h"
#include "core/state/ProviderContainer.h"
#include "features/app/data/CoreServiceInitProvider.h"
#include "features/app/data/GuiAppLifecycle.h"
#include "features/app/widget/RootView.h"
#include "features/settings/data/ConfigOptions.h"
#include "platform/appearance/PaletteSystemAppearance.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/preferences/InMemorySecureStore.h"
#include "platform/preferences/JsonFilePreferenceStore.h"

using namespace velqor;

namespace {

// Values that make the page show its states: the WARP page on with a stored
// key, the routing page with custom and provisioned domains.
QCoro::Task<void> fillState(ProviderContainer* container, QString state, QString localeName) {
    // The strings are taken by value so that they live in the coroutine's frame: the caller's
    // temporaries are gone by the time an await resumes.
    co_await container->future(preferencesStoreProvider);
    // Start-up loads the build's information before the first page.
    co_await container->future(appInfoProvider);
    // A name that is no locale leaves the stored one alone; main() has already refused such names.
    if (const auto locale = AppLocale::fromName(localeName)) {
        co_await container->notifier(localePreferencesProvider).changeLocale(*locale);
    }
    const QString key = QStringLiteral("1a2b3c4d-5e6f7a8b-9c0d1e2f");
    const QStringList own = QString::fromLatin1("news.com bank.ir").split(' ');
    const QStringList provisioned = QString::fromLatin1("a.ir b.ir c.ir d.ir e.ir").split(' ');
    // Only "warp" and "domains" write values. Another state, or the empty default, leaves the
    // options as they are stored.
    if (state == QLatin1String("warp")) {
        co_await container->notifier(ConfigOptions::enableWarp).update(true);
        co_await container->notifier(ConfigOptions::warpLicenseKey).update(key);
    } else if (state == QLatin1String("domains")) {
        co_await container->notifier(ConfigOptions::smartProxyDomains).update(own);
        co_await container->notifier(ConfigOptions::serverSmartProxyDomains).update(provisioned);
    }
}

}  // namespace

// Checks the options, mounts the root view, lays the requested page over it after 200 ms and takes
// the picture at 1500 ms. Answers 2 for a bad mode, locale or page, and otherwise the status from
// captureAfter().
int main(int argc, char** argv) {
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded; later
    // calls have no effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velqor"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("page"), QStringLiteral("Page name."), QStringLiteral("name"),
                      QStringLiteral("SettingsPage")});
    parser.addOption({QStringLiteral("mode"), QStringLiteral("Theme mode."), QStringLiteral("mode"),
                      QStringLiteral("light")});
    parser.addOption({QStringLiteral("locale"), QStringLiteral("Interface locale."),
                      QStringLiteral("locale"), QStringLiteral("en")});
    parser.addOption({QStringLiteral("state"), QStringLiteral("Values to fill in."),
                      QStringLiteral("state"), QString()});
    parser.addOption({QStringLiteral("data"), QStringLiteral("Directory for the preferences."),
                      QStringLiteral("dir"), QDir::tempPath()});
    parser.addOption({QStringLiteral("out"), QStringLiteral("PNG file to write."),
                      QStringLiteral("file"), QStringLiteral("page.png")});
    // process() ends the program itself for --help and for options it does not know, so the code
    // below sees only declared ones.
    parser.process(app);

    const auto mode = enumFromName<AppThemeMode>(parser.value(QStringLiteral("mode")));
    const QString page = parser.value(QStringLiteral("page"));
    const auto locale = AppLocale::fromName(parser.value(QStringLiteral("locale")));
    // Refusing here comes before the stores and the window are made, and ensures that pageUrl() is
    // asked only about a page that isBuilt() accepts.
    if (!mode || !locale || !PageRegistry::isBuilt(page)) {
        qCritical("unknown mode, locale or page");
        return 2;
    }

    platform::PluginRegistry registry(nullptr);
    // This file outlives the run, unlike the secrets kept in memory. Values written by --state are
    // therefore still there for the next run that uses the same directory, and that includes the
    // default one.
    registry.publish<platform::PreferenceStore>(std::make_shared<platform::JsonFilePreferenceStore>(
        QDir(parser.value(QStringLiteral("data"))).filePath(QStringLiteral("preferences.json"))));
    registry.publish<platform::SecureStore>(std::make_shared<platform::InMemorySecureStore>());

    ProviderContainer container{{coreServiceInitProvider.overrideWithValue(nullptr),
                                 platformRegistryProvider.overrideWithValue(&registry),
                                 environmentProvider.overrideWithValue(Environment::prod)}};
    // The coroutine runs up to its first real suspension here and continues in the event loop that
    // captureAfter() starts. Neither timer waits for it, so a value appears in the picture only if
    // it is stored and drawn before the 1500 ms are over.
    fireAndForget(fillState(&container, parser.value(QStringLiteral("state")),
                            parser.value(QStringLiteral("locale"))),
                  "render state");

    platform::PaletteSystemAppearance appearance;
    GuiAppLifecycle lifecycle;
    RootView::Services services{container, appearance, lifecycle};
    // With preferences not followed, the mode and locale come from the two setters below.
    // fillState() stores the locale but never the mode, so the setter is what carries --mode to
    // the view.
    services.followPreferences = false;
    services.firstRunSteps = [] {
        FirstRunRoutine::Steps steps;
        steps.introCompleted = [] { return true; };
        return steps;
    };
    RootView root(std::move(services));
    root.setThemeMode(*mode);
    root.setLocale(*locale);

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(480, 720);
    root.mount(view);
    view.show();

    // The page over the whole window, on the page background.
    std::unique_ptr<QObject> overlay;
    // The lambda works on main()'s locals by reference, which holds because captureAfter() runs
    // the event loop before main() returns. `overlay` is declared after `view`, so it is destroyed
    // first, while the engine that made it still exists.
    QTimer::singleShot(200, [&] {
        QQmlComponent component(view.engine());
        // The QML comes from this string, with %1 replaced by the page's address. The qrc URL
        // passed along is only the base for relative names and the label in error messages.
        component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls.Material\n"
                                         "Rectangle { color: Material.backgroundColor\n"
                                         "  Loader { anchors.fill: parent; source: \"%1\" } }")
                              .arg(PageRegistry::pageUrl(page).toString())
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/render/Overlay.qml")));
        overlay.reset(component.create());
        // A failed create leaves `overlay` empty, and returning here keeps the lines below from
        // using a null item. The capture timer still fires and ends the program.
        if (!overlay) {
            qCritical("%s", qPrintable(component.errorString()));
            return;
        }
        auto* item = qobject_cast<QQuickItem*>(overlay.get());
        // The parent item only places the overlay in the scene, as the last child and so above the
        // root view; the unique_ptr keeps the ownership. The size is copied once, as the view's
        // resize mode covers just its own root object.
        item->setParentItem(view.contentItem());
        item->setSize(view.contentItem()->size());
    });

    // The delay counts from the start of the event loop, which leaves the page about 1300 ms after
    // the overlay is made to load and finish its animations.
    return captureAfter(view, parser.value(QStringLiteral("out")), 1500);
}
