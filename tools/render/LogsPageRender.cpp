// velqor-render-logs-page: renders the logs page, with records of every level
// from a scripted core log, to a PNG for people to look at. Run it under a
// real X server (xvfb-run, QT_QPA_PLATFORM=xcb).
//
//   velqor-render-logs-page --mode light|dark --locale en|fa --out file.png
#include <QApplication>
#include <QCommandLineParser>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include "RenderCapture.h"
#include "core/localization/AppLocale.h"
#include "core/router/PageRegistry.h"
#include "core/state/ProviderContainer.h"
#include "features/app/data/CoreServiceInitProvider.h"
#include "features/app/data/GuiAppLifecycle.h"
#include "features/app/widget/RootView.h"
#include "features/log/data/LogRepositoryProvider.h"
#include "platform/appearance/PaletteSystemAppearance.h"

using namespace velqor;

namespace {

// Sends one buffer of records, one of each level, soon after the page watches it.
class SampleLogRepository : public LogRepository {
  public:
    // Nothing is opened or stored here, so this and clearLogs report success at once.
    QCoro::Task<tl::expected<void, LogFailure>> init() override {
        co_return tl::expected<void, LogFailure>{};
    }
    LogSubscription watchLogs(Listener listener) override {
        // There is room for one listener; a second watch would replace the first.
        listener_ = std::move(listener);
        // The delay lets the caller receive its subscription before the first event arrives. The
        // timer holds a bare pointer to the repository, which the container in main keeps alive
        // while events run.
        QTimer::singleShot(50, [this] {
            // Empty when the subscription ended within the 50 ms.
            if (listener_.onEvent) {
                listener_.onEvent(LogsEvent(sample()));
            }
        });
        return LogSubscription([this] { listener_ = {}; });
    }
    QCoro::Task<tl::expected<void, LogFailure>> clearLogs() override {
        co_return tl::expected<void, LogFailure>{};
    }

  private:
    static std::vector<LogEntity> sample() {
        using namespace std::chrono;
        // A fixed UTC start makes the times the same in every run: 08:09:00 plus 1s and 250431us
        // puts the info record at 08:09:01.250431.
        const sys_time<microseconds> start{sys_days{year{2024} / May / 1} + 8h + 9min};
        const struct {
            LogLevel level;
            microseconds after;
            const char* message;
        } rows[] = {
            {LogLevel::trace, 0us, "+0000 2024-05-01 router: sniffed protocol: tls"},
            {LogLevel::debug, 120ms, "+0000 2024-05-01 dns: lookup example.com"},
            {LogLevel::info, 1s + 250431us,
             "+0000 2024-05-01 inbound/mixed[mixed-in]: inbound connection from 127.0.0.1:50122"},
            {LogLevel::warn, 2s, "+0000 2024-05-01 outbound/vless[proxy]: handshake slow (812 ms)"},
            {LogLevel::error, 3s + 5ms,
             "+0000 2024-05-01 dial tcp 203.0.113.9:443: connection refused <not html>"},
            {LogLevel::fatal, 4s, "+0000 2024-05-01 start service: bind 127.0.0.1:2334: in use"},
            {LogLevel::panic, 4s + 1us, "+0000 2024-05-01 runtime error: index out of range"},
        };
        std::vector<LogEntity> buffer;
        for (const auto& row : rows) {
            // The text goes on unescaped, so the angle brackets in the error record show how the
            // page treats markup.
            buffer.push_back({row.level, start + row.after, QString::fromUtf8(row.message)});
        }
        return buffer;
    }

    Listener listener_;
};

}  // namespace

int main(int argc, char** argv) {
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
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
                      QStringLiteral("file"), QStringLiteral("logs.png")});
    // Ends the program itself for --help or an unknown option.
    parser.process(app);

    const auto mode = enumFromName<AppThemeMode>(parser.value(QStringLiteral("mode")));
    const auto locale = AppLocale::fromName(parser.value(QStringLiteral("locale")));
    // Both values are dereferenced further down, so an unknown name has to stop here.
    if (!mode || !locale) {
        qCritical("unknown mode or locale");
        return 2;
    }

    // The page asks the container for its log repository, so replacing the provider is enough to
    // feed it the sample records.
    ProviderContainer container{
        {coreServiceInitProvider.overrideWithValue(nullptr),
         logRepositoryProvider.overrideWithValue(std::make_shared<SampleLogRepository>())}};
    // Declared before the root view, these two and the container are destroyed after it.
    platform::PaletteSystemAppearance appearance;
    GuiAppLifecycle lifecycle;
    RootView::Services services{container, appearance, lifecycle};
    // Mode and locale come from the command line instead.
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

    // The page over the whole window, on the page background, mirrored for
    // a right-to-left language as the root view mirrors its pages.
    std::unique_ptr<QObject> overlay;
    // The timer's lambda captures this, the overlay and the view by reference, which holds because
    // main does not return before the capture is done. The overlay is declared after the view and
    // so is destroyed while the view's engine still exists.
    const bool mirrored = *locale == AppLocale::fa;
    QTimer::singleShot(200, [&] {
        QQmlComponent component(view.engine());
        // The two values are filled in by one arg() call, so a percent sign in the page's URL is
        // not taken for a placeholder.
        component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls.Material\n"
                                         "Rectangle { color: Material.backgroundColor\n"
                                         "  LayoutMirroring.enabled: %2\n"
                                         "  LayoutMirroring.childrenInherit: true\n"
                                         "  Loader { anchors.fill: parent; source: \"%1\" } }")
                              .arg(PageRegistry::pageUrl(QStringLiteral("LogsPage")).toString(),
                                   mirrored ? QStringLiteral("true") : QStringLiteral("false"))
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/render/Overlay.qml")));
        overlay.reset(component.create());
        if (!overlay) {
            qCritical("%s", qPrintable(component.errorString()));
            return;
        }
        auto* item = qobject_cast<QQuickItem*>(overlay.get());
        // Sets only the visual parent; the unique_ptr remains the owner.
        item->setParentItem(view.contentItem());
        // The size is copied once and does not follow a later resize, which is enough for a window
        // set to 480 by 720.
        item->setSize(view.contentItem()->size());
    });

    // The delays build on each other: the overlay comes at 200 ms, the records about 50 ms after
    // the page starts watching, and the capture at 1500 ms. Raising one of the first two leaves
    // less time for the page to draw.
    return captureAfter(view, parser.value(QStringLiteral("out")), 1500);
}
