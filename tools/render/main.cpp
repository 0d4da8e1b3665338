// velqor-render-root-view: renders the root view to a PNG, for people to
// look at. Run it under a real X server (xvfb-run, QT_QPA_PLATFORM=xcb): the
// offscreen platform's software renderer drops parts of the Material style.
//
//   velqor-render-root-view --mode light|dark|black --locale en|fa --out file.png
#include <QApplication>
#include <QCommandLineParser>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>
#include <chrono>

#include "RenderCapture.h"
#include "core/localization/AppLocale.h"
#include "core/notification/CustomToast.h"
#include "core/notification/InAppNotificationController.h"
#include "core/state/ProviderContainer.h"
#include "features/app/data/CoreServiceInitProvider.h"
#include "features/app/data/GuiAppLifecycle.h"
#include "features/app/widget/RootView.h"
#include "platform/appearance/PaletteSystemAppearance.h"

using namespace velqor;

int main(int argc, char** argv) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velqor"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("mode"), QStringLiteral("Theme mode."), QStringLiteral("mode"),
                      QStringLiteral("light")});
    parser.addOption({QStringLiteral("locale"), QStringLiteral("Interface locale."),
                      QStringLiteral("locale"), QStringLiteral("en")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("PNG file to write."),
                      QStringLiteral("file"), QStringLiteral("root-view.png")});
    parser.addOption({QStringLiteral("width"), QStringLiteral("Window width."),
                      QStringLiteral("px"), QStringLiteral("868")});
    parser.addOption({QStringLiteral("height"), QStringLiteral("Window height."),
                      QStringLiteral("px"), QStringLiteral("668")});
    parser.process(app);

    const auto mode = enumFromName<AppThemeMode>(parser.value(QStringLiteral("mode")));
    const auto locale = AppLocale::fromName(parser.value(QStringLiteral("locale")));
    if (!mode || !locale) {
        qCritical("unknown mode or locale");
        return 2;
    }

    // Nothing to set up on a return to the foreground: the render needs no core.
    ProviderContainer container{{coreServiceInitProvider.overrideWithValue(nullptr)}};
    platform::PaletteSystemAppearance appearance;
    GuiAppLifecycle lifecycle;
    InAppNotificationController notifications;
    RootView::Services services{container, appearance, lifecycle};
    services.followPreferences = false;
    services.firstRunSteps = [] {
        FirstRunRoutine::Steps steps;
        steps.introCompleted = [] { return true; };
        return steps;
    };
    RootView root(std::move(services));
    root.setThemeMode(*mode);
    root.setLocale(*locale);
    root.setNotificationController(&notifications);

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(parser.value(QStringLiteral("width")).toInt(),
                parser.value(QStringLiteral("height")).toInt());
    root.mount(view);
    view.show();

    const bool persian = *locale == AppLocale::fa;
    QTimer::singleShot(300, [&] {
        notifications.showErrorToast(
            persian ? QStringLiteral("راه‌اندازی هسته انجام نشد")
                    : QStringLiteral("The core could not be set up"));
        CustomToast{persian ? QStringLiteral("در کلیپ‌بورد کپی شد")
                            : QStringLiteral("Copied to clipboard"),
                    AlertType::success, QStringLiteral("success"), std::chrono::seconds(10)}
            .show(notifications);
    });
    return captureAfter(view, parser.value(QStringLiteral("out")), 1500);
}
