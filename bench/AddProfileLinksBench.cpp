#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <cstdio>
#include <functional>
#include <memory>

#include "bootstrap/FeatureBindings.h"
#include "features/app/data/AccountSessionLink.h"
#include "features/app/notifier/AccountSessionLinkProvider.h"
#include "features/common/widget/AddProfileSheetModel.h"
#include "features/common/widget/DialogHost.h"
#include "platform/links/DeepLinkService.h"
#include "support/RefusingPort.h"
#include "support/RootViewBenchWindow.h"

// Profile links handed to the running app one after the other, as the
// desktop does when the user opens them: each goes through the router and
// opens the add-profile sheet on the home page, the sheet adds its link by
// itself, the subscription server (on this machine) refuses the connection,
// the alert comes over the sheet, and the user closes the alert and then the
// sheet with Escape. Reports how much the process's resident memory grew over
// 100 links, measured after ten links have warmed the caches (the QML types,
// the glyphs) and with the allocator's free pages given back.
//
// Needs a GUI application: run on its own, e.g.
//   QT_QPA_PLATFORM=offscreen velqor-bench --benchmark_filter=AddProfileLinks

using namespace velqor;

namespace {

constexpr int kLinks = 100;
constexpr int kWarmUpLinks = 10;
constexpr double kGrowthTargetMiB = 5;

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

// The signed-in root view on the home page, in a window, with the desktop's
// links.
class LinksWindow {
  public:
    LinksWindow()
        : window_({.signedIn = true,
                   .overrides = bindings(),
                   .publish = [links = links_](platform::PluginRegistry& registry) {
                       registry.publish<platform::DeepLinkService>(links);
                   }}) {}

    bool ready() {
        return window_.showHome() && bench::RootViewBenchWindow::processUntil(
                                         [&] { return links_->handler && host() != nullptr; },
                                         bench::RootViewBenchWindow::kStepLimitMs);
    }

    // One link whose add fails: the sheet opens, adds the link by itself,
    // the alert comes over it; Escape closes the alert, then the sheet.
    bool handAndFail(const QString& subscription) {
        if (!handAndOpen(subscription)) {
            return false;
        }
        if (!until([&] { return open().size() == 2 && sheetModel() && !sheetModel()->adding(); })) {
            return false;
        }
        return closeAll();
    }

    // One link into the sheet left open: it replaces the sheet's link, the
    // add fails, and Escape closes the alert only.
    bool handIntoOpenSheet(const QString& subscription) {
        if (open().isEmpty()) {
            return handAndOpen(subscription) && closeAlert();
        }
        links_->handler(QStringLiteral("sing-box://import?url=%1").arg(subscription));
        return closeAlert();
    }

  private:
    static std::vector<Override> bindings() {
        auto overrides = featureBindings();
        overrides.push_back(
            accountSessionLinkProvider.overrideWithValue(std::make_shared<IdleSessionLink>()));
        return overrides;
    }
    static bool until(const std::function<bool()>& done) {
        return bench::RootViewBenchWindow::processUntil(done,
                                                        bench::RootViewBenchWindow::kStepLimitMs);
    }

    bool handAndOpen(const QString& subscription) {
        links_->handler(QStringLiteral("sing-box://import?url=%1").arg(subscription));
        return until([&] {
            const auto popups = open();
            return !popups.isEmpty() && popups.first()->property("opened").toBool();
        });
    }
    // Waits for the alert over the sheet and closes it with Escape.
    bool closeAlert() {
        if (!until([&] { return open().size() == 2 && sheetModel() && !sheetModel()->adding(); })) {
            return false;
        }
        QPointer<QObject> alert(open().last());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window_.view(), &press);
        QCoreApplication::sendEvent(&window_.view(), &release);
        return until([&] { return alert.isNull() && open().size() == 1; });
    }
    // Escape on the top popup until none is left.
    bool closeAll() {
        while (!open().isEmpty()) {
            QPointer<QObject> top(open().last());
            const qsizetype before = open().size();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&window_.view(), &press);
            QCoreApplication::sendEvent(&window_.view(), &release);
            if (!until([&] { return top.isNull() && open().size() < before; })) {
                return false;
            }
        }
        return true;
    }

    DialogHost* host() {
        return qobject_cast<DialogHost*>(window_.named(QStringLiteral("dialogHost")));
    }
    QList<QObject*> open() {
        auto* dialogs = host();
        return dialogs ? dialogs->openDialogs() : QList<QObject*>{};
    }
    AddProfileSheetModel* sheetModel() {
        const auto popups = open();
        return popups.isEmpty() ? nullptr
                                : qobject_cast<AddProfileSheetModel*>(
                                      popups.first()->property("model").value<QObject*>());
    }

    std::shared_ptr<BenchLinks> links_ = std::make_shared<BenchLinks>();
    bench::RootViewBenchWindow window_;
};

// Hands kWarmUpLinks, then kLinks links to `step` and reports the growth.
void linksMemory(benchmark::State& state, const char* round,
                 const std::function<bool(LinksWindow&, int)>& step) {
    if (!bench::RootViewBenchWindow::ensureApplication()) {
        state.SkipWithError("needs a GUI application: run with --benchmark_filter=AddProfileLinks");
        return;
    }
    double growth = 0;
    double perLink = 0;
    for (auto _ : state) {
        LinksWindow window;
        if (!window.ready()) {
            state.SkipWithError("the home page did not show");
            return;
        }
        for (int n = 0; n < kWarmUpLinks; ++n) {
            if (!step(window, n)) {
                state.SkipWithError("a link did not open and close the add-profile sheet");
                return;
            }
        }
        const double before = settledResidentMiB();
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < kLinks; ++n) {
            if (!step(window, kWarmUpLinks + n)) {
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
                 "\nadd-profile sheet over %d links (%s)\n"
                 "resident memory growth    %+8.1f MiB     < %.0f MiB  %s\n\n",
                 kLinks, round, growth, kGrowthTargetMiB,
                 growth < kGrowthTargetMiB ? "met" : "MISSED");
}

// The sheet ends in a failed add: its link's subscription server, on this
// machine, refuses the connection.
void BM_AddProfileLinksMemory(benchmark::State& state) {
    testing::RefusingPort refusing;
    linksMemory(
        state, "added, refused by the server, alert and sheet closed with Escape",
        [port = refusing.port()](LinksWindow& window, int n) {
            return window.handAndFail(QStringLiteral("http://127.0.0.1:%1/s/%2").arg(port).arg(n));
        });
}
BENCHMARK(BM_AddProfileLinksMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The sheet stays open: every link goes into it, its add fails and only the
// alert is closed.
void BM_AddProfileLinksIntoOpenSheetMemory(benchmark::State& state) {
    testing::RefusingPort refusing;
    linksMemory(state, "into the open sheet, refused by the server, alert closed",
                [port = refusing.port()](LinksWindow& window, int n) {
                    return window.handIntoOpenSheet(
                        QStringLiteral("http://127.0.0.1:%1/s/%2").arg(port).arg(n));
                });
}
BENCHMARK(BM_AddProfileLinksIntoOpenSheetMemory)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
