// velqor-render-dialogs: renders one feature dialog or sheet over a plain
// page in the theme's colours to a PNG, for people to look at. Run it under a
// real X server (xvfb-run, QT_QPA_PLATFORM=xcb), like velqor-render-root-view.
//
//   velqor-render-dialogs --dialog proxy-info|warp|warp-focused|sort|auto-apps|window-closing
//                         --mode light|dark [--locale fa] --out file.png
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include "RenderCapture.h"
#include "core/async/FireAndForget.h"
#include "core/localization/AppLocale.h"
#include "core/localization/TranslationLoadFailure.h"
#include "core/localization/Translations.h"
#include "core/localization/Strings.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/router/RootNavKey.h"
#include "core/state/ProviderContainer.h"
#include "core/theme/AppTheme.h"
#include "core/theme/ThemeController.h"
#include "features/common/model/WarpLicenseDialogModel.h"
#include "features/common/notifier/BottomSheetsNotifier.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/common/widget/DialogHost.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/preferences/JsonFilePreferenceStore.h"
#include "tvcore.pb.h"

using namespace velqor;

namespace {

// Fills the outbound that the proxy-info dialog shows. The values are constants, the test time
// included, so two runs give the dialog the same data. The tag carries a suffix that the display
// tag lacks, so the picture tells which of the two is drawn. The counters are 1.5 × 1024 (1536)
// and 1.5 × 1024³ (1610612736).
tvcore::OutboundInfo sampleOutbound() {
    tvcore::OutboundInfo outbound;
    outbound.set_tag("de-frankfurt-1 § vless-reality");
    outbound.set_type("vless");
    outbound.mutable_urltesttime()->set_seconds(1765890000);
    outbound.set_urltestdelay(142);
    // The sub-message is created on first use and stays owned by outbound, so the pointer is valid
    // as long as outbound is and must not be deleted.
    auto* ip = outbound.mutable_ipinfo();
    ip->set_ip("203.0.113.7");
    ip->set_country_code("DE");
    ip->set_region("Hesse");
    ip->set_city("Frankfurt am Main");
    ip->set_asn(64500);
    ip->set_org("Example Hosting GmbH");
    ip->set_latitude(50.1109);
    ip->set_longitude(8.6821);
    ip->set_postal_code("60311");
    outbound.set_upload(1536);
    outbound.set_download(1610612736);
    outbound.set_isselected(true);
    outbound.set_isgroup(false);
    outbound.set_issecure(true);
    outbound.set_port(443);
    outbound.set_host("de1.example.net");
    outbound.set_tagdisplay("de-frankfurt-1");
    return outbound;
}

}  // namespace

// Exits with 2 for a bad argument and 1 when the page cannot be set up, otherwise with what the
// capture returns. The order of the locals matters: registry, container, theme and strings are
// declared before the view that uses them, so the view is destroyed first.
int main(int argc, char** argv) {
    // The style has to be chosen before QML that imports Qt Quick Controls is loaded; a later call
    // would have no effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QApplication app(argc, argv);
    // Set before the preference path is asked for below, because Qt's per-application folders
    // contain this name.
    QCoreApplication::setApplicationName(QStringLiteral("Velqor"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("dialog"), QStringLiteral("Dialog to show."),
                      QStringLiteral("name"), QStringLiteral("proxy-info")});
    parser.addOption({QStringLiteral("mode"), QStringLiteral("Theme mode."), QStringLiteral("mode"),
                      QStringLiteral("light")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("PNG file to write."),
                      QStringLiteral("file"), QStringLiteral("dialog.png")});
    parser.addOption({QStringLiteral("locale"), QStringLiteral("Interface language."),
                      QStringLiteral("name"), QStringLiteral("en")});
    // Ends the program by itself on --help or an unknown option, so the code below sees recognised
    // options.
    parser.process(app);
    const auto locale = AppLocale::fromName(parser.value(QStringLiteral("locale")));
    if (!locale) {
        qCritical("unknown locale");
        return 2;
    }

    const auto mode = enumFromName<AppThemeMode>(parser.value(QStringLiteral("mode")));
    const QString dialog = parser.value(QStringLiteral("dialog"));
    if (!mode) {
        qCritical("unknown mode");
        return 2;
    }

    // Preferences in a file of the (temporary) configuration folder.
    platform::PluginRegistry registry{nullptr};
    registry.publish<platform::PreferenceStore>(std::make_shared<platform::JsonFilePreferenceStore>(
        platform::JsonFilePreferenceStore::defaultPath()));
    // The container gets the registry by pointer; the registry is declared above it and so
    // outlives it.
    ProviderContainer container{{platformRegistryProvider.overrideWithValue(&registry)}};
    ThemeController theme;
    theme.apply(AppTheme::of(*mode, AppLocale::en), false);
    Strings strings;
    // The target and the locale are parameters, not captures: a coroutine keeps copies of its
    // parameters, while the lambda object is a temporary that is gone once this statement ends. If
    // the build fails, the strings are left untouched.
    fireAndForget(
        [](Strings* target, AppLocale chosen) -> QCoro::Task<void> {
            auto built = co_await chosen.build();
            if (built) {
                target->setTranslations(*built);
            }
        }(&strings, *locale),
        "render");

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    container.exposeTo(*view.engine());
    // Context properties are set before setSource, since the page's bindings look up Theme while
    // it loads. The context does not take ownership of either object.
    view.rootContext()->setContextProperty(QStringLiteral("Theme"), &theme);
    view.rootContext()->setContextProperty(QStringLiteral("Strings"), &strings);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(868, 668);

    // A plain page in the theme's colours under a dialog host of its own.
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("Page.qml"));
    QFile file(page);
    if (!file.open(QIODevice::WriteOnly)) {
        return 1;
    }
    file.write(R"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velqor.App
Rectangle {
    color: Theme.pageBackground
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.colors.primary
    Material.accent: Theme.colors.primary
    Material.background: Theme.pageBackground
    Material.foreground: Theme.colors.onBackground
    Label {
        x: 24; y: 24
        text: "Velqor"
        font.pixelSize: 28
    }
    WindowLook {
        overlay: Overlay.overlay
        dark: Theme.dark
        primary: Theme.colors.primary
        accent: Theme.colors.primary
        background: Theme.pageBackground
        foreground: Theme.colors.onBackground
        fontFamily: Theme.fontFamily
    }
    DialogHost { objectName: "host"; anchors.fill: parent }
}
)");
    // Closing flushes the buffered text, so that setSource below reads a complete page.
    file.close();
    view.setSource(QUrl::fromLocalFile(page));
    // The root object is null if the page did not compile, so a QML error also ends in the message
    // below.
    auto* host = view.rootObject() ? view.rootObject()->findChild<DialogHost*>("host") : nullptr;
    if (!host) {
        qCritical("no dialog host");
        return 1;
    }
    host->setNavKey(&container.notifier(rootNavKeyProvider));
    view.show();

    // Runs once, from the event loop, 400 ms after the page is shown. Capturing locals by
    // reference works because main has not returned yet: it is inside captureAfter when the timer
    // fires.
    QTimer::singleShot(400, [&] {
        auto& dialogs = container.notifier(dialogNotifierProvider);
        if (dialog == QLatin1String("proxy-info")) {
            fireAndForget(dialogs.showProxyInfo(sampleOutbound()), "render");
        } else if (dialog.startsWith(QLatin1String("warp"))) {
            fireAndForget(dialogs.showWarpLicense(), "render");
            if (dialog == QLatin1String("warp-focused")) {
                // Read straight after the call with no wait in between, so the focus is set if the
                // dialog is open by then. With an empty list or a model of another type the
                // pointer is null and the step is skipped.
                const auto open = host->openDialogs();
                auto* model = open.isEmpty()
                                  ? nullptr
                                  : qobject_cast<WarpLicenseDialogModel*>(
                                        open.first()->property("model").value<QObject*>());
                if (model) {
                    model->setLinkFocused(WarpLicenseDialogModel::kTermsKey, true);
                }
            }
        } else if (dialog == QLatin1String("sort")) {
            fireAndForget(dialogs.showSortProfiles(), "render");
        } else if (dialog == QLatin1String("window-closing")) {
            fireAndForget(dialogs.showWindowClosing(), "render");
        } else if (dialog == QLatin1String("auto-apps")) {
            fireAndForget(container.notifier(bottomSheetsNotifierProvider)
                              .showAutoAppsSelection(AppProxyMode::include),
                          "render");
        }
    });
    return captureAfter(view, parser.value(QStringLiteral("out")), 1800);
}
