#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "bootstrap/FeatureBindings.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/Holders.h"
#include "features/app/data/AccountSessionLink.h"
#include "features/app/data/CoreServiceInitProvider.h"
#include "features/app/data/FirstRunRoutine.h"
#include "features/app/data/GuiAppLifecycle.h"
#include "features/app/notifier/AccountSessionLinkProvider.h"
#include "features/app/widget/RootView.h"
#include "features/common/widget/DialogHost.h"
#include "platform/appearance/PaletteSystemAppearance.h"
#include "platform/links/DeepLinkService.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/preferences/InMemorySecureStore.h"
#include "platform/preferences/JsonFilePreferenceStore.h"

// Profile links handed to the running app one after the other, as the
// desktop does when the user opens them: each goes through the router, opens
// the add-profile sheet on the home page, and the user closes the sheet with
// Escape once it is up. Reports how much the process's resident memory grew
// over 100 links, measured after ten links have warmed the caches (the QML
// types, the glyphs) and with the allocator's free pages given back.
//
// Needs a GUI application: run on its own, e.g.
//   QT_QPA_PLATFORM=offscreen velqor-bench --benchmark_filter=AddProfileLinks

using namespace velqor;

namespace {

constexpr int kLinks = 100;
constexpr int kWarmUpLinks = 10;
constexpr double kGrowthTargetMiB = 5;
constexpr int kStepLimitMs = 10000;

bool linksApplication() {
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
    new QGuiApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velqor"));
    return true;
}

// The links the desktop hands over.
class BenchLinks : public platform::DeepLinkService {
  public:
    void setLinkHandler(LinkHandler next) override { handler = std::move(next); }
    void setRaiseHandler(RaiseHandler) override {}
    LinkHandler handler;
};

// No account service to recheck the session with.
class IdleSessionLink : public AccountSessionLink {
  public:
    void recheckOnForeground() override {}
    Subscription listenErrors(std::function<void(const AnyError&)>) override { return {}; }
};

double residentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const auto fields = statm.readAll().split(' ');
    const double pages = fields.value(1).toDouble();
    return pages * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Resident memory once the allocator has handed its free pages back.
double settledResidentMiB() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    return residentMiB();
}

bool processUntil(const std::function<bool()>& done, int limitMs) {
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

// The signed-in root view on the home page, in a window.
class SignedInWindow {
  public:
    SignedInWindow() {
        registry_.publish<platform::PreferenceStore>(
            std::make_shared<platform::JsonFilePreferenceStore>(
                QDir(data_.path()).filePath(QStringLiteral("preferences.json"))));
        registry_.publish<platform::SecureStore>(
            std::make_shared<platform::InMemorySecureStore>(QHash<QString, QString>{
                {QStringLiteral("jwt_token"), QStringLiteral("bench")},
                {QStringLiteral("user_email"), QStringLiteral("bench@example.com")}}));
        registry_.publish<platform::DeepLinkService>(links_);
        auto overrides = featureBindings();
        overrides.push_back(coreServiceInitProvider.overrideWithValue(nullptr));
        overrides.push_back(platformRegistryProvider.overrideWithValue(&registry_));
        overrides.push_back(
            accountSessionLinkProvider.overrideWithValue(std::make_shared<IdleSessionLink>()));
        container_ = std::make_unique<ProviderContainer>(std::move(overrides));
        RootView::Services services{*container_, appearance_, lifecycle_};
        services.firstRunSteps = [] {
            FirstRunRoutine::Steps steps;
            steps.introCompleted = [] { return true; };
            return steps;
        };
        root_ = std::make_unique<RootView>(std::move(services));
        view_.setResizeMode(QQuickView::SizeRootObjectToView);
        view_.resize(868, 668);
        root_->mount(view_);
        view_.show();
    }
    ~SignedInWindow() {
        view_.setSource(QUrl());
        root_.reset();
    }

    bool ready() {
        return processUntil(
            [&] {
                return links_->handler && host() && named(QStringLiteral("homePage")) != nullptr;
            },
            kStepLimitMs);
    }

    // One link: the sheet opens and is up; Escape closes it and it is gone.
    bool handAndClose(int n) {
        links_->handler(
            QStringLiteral("sing-box://import?url=https://sub.example.com/s/%1").arg(n));
        QObject* sheet = nullptr;
        if (!processUntil(
                [&] {
                    sheet = openSheet();
                    return sheet && sheet->property("opened").toBool();
                },
                kStepLimitMs)) {
            return false;
        }
        QPointer<QObject> gone(sheet);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&view_, &press);
        QCoreApplication::sendEvent(&view_, &release);
        return processUntil([&] { return gone.isNull() && openSheet() == nullptr; }, kStepLimitMs);
    }

  private:
    DialogHost* host() {
        auto* root = view_.rootObject();
        return root ? root->findChild<DialogHost*>(QStringLiteral("dialogHost")) : nullptr;
    }
    QQuickItem* named(const QString& name) {
        auto* root = view_.rootObject();
        return root ? root->findChild<QQuickItem*>(name) : nullptr;
    }
    QObject* openSheet() {
        auto* dialogs = host();
        const auto open = dialogs ? dialogs->openDialogs() : QList<QObject*>{};
        return open.isEmpty() ? nullptr : open.last();
    }

    QTemporaryDir data_;
    platform::PluginRegistry registry_{nullptr};
    std::shared_ptr<BenchLinks> links_ = std::make_shared<BenchLinks>();
    std::unique_ptr<ProviderContainer> container_;
    platform::PaletteSystemAppearance appearance_;
    GuiAppLifecycle lifecycle_;
    std::unique_ptr<RootView> root_;
    QQuickView view_;
};

void BM_AddProfileLinksMemory(benchmark::State& state) {
    if (!linksApplication()) {
        state.SkipWithError("needs a GUI application: run with --benchmark_filter=AddProfileLinks");
        return;
    }
    double growth = 0;
    double perLink = 0;
    for (auto _ : state) {
        SignedInWindow window;
        if (!window.ready()) {
            state.SkipWithError("the home page did not show");
            return;
        }
        for (int n = 0; n < kWarmUpLinks; ++n) {
            if (!window.handAndClose(n)) {
                state.SkipWithError("a link did not open and close the add-profile sheet");
                return;
            }
        }
        const double before = settledResidentMiB();
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < kLinks; ++n) {
            if (!window.handAndClose(kWarmUpLinks + n)) {
                state.SkipWithError("a link did not open and close the add-profile sheet");
                return;
            }
        }
        perLink = static_cast<double>(timer.elapsed()) / kLinks;
        growth = settledResidentMiB() - before;
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["links"] = kLinks;
    state.counters["growth_MiB"] = growth;
    state.counters["ms_per_link"] = perLink;
    state.counters["target_met"] = growth < kGrowthTargetMiB ? 1 : 0;
    std::fprintf(stderr,
                 "\nadd-profile sheet over %d links (opened, closed with Escape)\n"
                 "resident memory growth    %+8.1f MiB     < %.0f MiB  %s\n\n",
                 kLinks, growth, kGrowthTargetMiB, growth < kGrowthTargetMiB ? "met" : "MISSED");
}
BENCHMARK(BM_AddProfileLinksMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
