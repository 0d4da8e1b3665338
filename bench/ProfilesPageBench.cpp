#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickView>
#include <chrono>
#include <memory>
#include <vector>

#include "core/async/ReplaySubject.h"
#include "core/state/Holders.h"
#include "features/profile/notifier/ProfilesNotifierProvider.h"
#include "support/RootViewBenchWindow.h"

// The profiles page on 5,000 stored profiles, in a window: the first frame
// of the page, and the list update after another profile was selected (the
// chosen one moves to the top, the one active before goes back to its place,
// both tiles change). The list is fed as the profile holder delivers it;
// every iteration ends with a rendered frame.
//
// Needs a GUI application: run on its own, e.g.
//   QT_QPA_PLATFORM=offscreen velqor-bench --benchmark_filter=ProfilesPage

using namespace velqor;

namespace {

constexpr int kStoredProfiles = 5000;

// The stored profiles in display order with profile `active` first.
std::vector<ProfileEntity> storedProfiles(int active) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<ProfileEntity> list;
    list.reserve(kStoredProfiles);
    auto make = [&](int n) -> ProfileEntity {
        RemoteProfileEntity profile;
        profile.id = QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
        profile.active = n == active;
        profile.name = QStringLiteral("Subscription %1").arg(n, 4, 10, QLatin1Char('0'));
        profile.url = QStringLiteral("https://sub.example.com/s/%1").arg(n);
        profile.lastUpdate = now;
        profile.subInfo = SubscriptionInfo{static_cast<qint64>(n) << 22, 1LL << 30, 50LL << 30,
                                           now.addDays(n % 400)};
        return profile;
    };
    list.push_back(make(active));
    for (int n = 0; n < kStoredProfiles; ++n) {
        if (n != active) {
            list.push_back(make(n));
        }
    }
    return list;
}

// The profile holder fed by the benchmark.
class FedProfilesNotifier : public ProfilesNotifier {
  public:
    static std::shared_ptr<ReplaySubject<std::vector<ProfileEntity>>>& feed() {
        static std::shared_ptr<ReplaySubject<std::vector<ProfileEntity>>> subject;
        return subject;
    }

  protected:
    StreamPtr<std::vector<ProfileEntity>> build() override { return feed(); }
};

// The root view's engine (theme, texts, holders), showing the profiles page.
class ProfilesPageWindow {
  public:
    ProfilesPageWindow()
        : window_({.followPreferences = false,
                   .size = QSize(1100, 760),
                   .overrides = {profilesNotifierProvider.overrideWith(
                       [] { return std::make_unique<FedProfilesNotifier>(); })}}) {
        window_.mount();
    }

    QQuickView& view() { return window_.view(); }
    void open() {
        view().setSource(
            QUrl(QStringLiteral("qrc:/Velqor/App/features/profile/widget/ProfilesPage.qml")));
    }
    // Lets the loop deliver, then renders one frame.
    void frame() {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view().grabWindow());
    }
    int shownTiles() {
        auto* list =
            view().rootObject()
                ? view().rootObject()->findChild<QQuickItem*>(QStringLiteral("profilesList"))
                : nullptr;
        if (!list || !list->isVisible()) {
            return 0;
        }
        int tiles = 0;
        for (auto* item : list->property("contentItem").value<QQuickItem*>()->childItems()) {
            tiles += item->objectName() == QLatin1String("profileTile") ? 1 : 0;
        }
        return tiles;
    }

  private:
    bench::RootViewBenchWindow window_;
};

// From loading the page to its first frame with the tiles on screen.
void BM_ProfilesPageFirstFrame(benchmark::State& state) {
    if (!bench::RootViewBenchWindow::ensureApplication()) {
        state.SkipWithError("needs a GUI application: run with --benchmark_filter=ProfilesPage");
        return;
    }
    const auto profiles = storedProfiles(0);
    ProfilesPageWindow window;
    int tiles = 0;
    for (auto _ : state) {
        FedProfilesNotifier::feed() = ReplaySubject<std::vector<ProfileEntity>>::seeded(profiles);
        QElapsedTimer timer;
        timer.start();
        window.open();
        window.frame();
        tiles = window.shownTiles();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        window.view().setSource(QUrl());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["tiles"] = tiles;
}
BENCHMARK(BM_ProfilesPageFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// A selection delivered to the open page: the list update and its frame.
void BM_ProfilesPageUpdateAfterSelection(benchmark::State& state) {
    if (!bench::RootViewBenchWindow::ensureApplication()) {
        state.SkipWithError("needs a GUI application: run with --benchmark_filter=ProfilesPage");
        return;
    }
    const std::vector<std::vector<ProfileEntity>> lists{storedProfiles(2500), storedProfiles(3)};
    FedProfilesNotifier::feed() = ReplaySubject<std::vector<ProfileEntity>>::seeded(lists[0]);
    ProfilesPageWindow window;
    window.open();
    window.frame();
    std::size_t next = 1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        FedProfilesNotifier::feed()->add(lists[next++ % lists.size()]);
        window.frame();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["tiles"] = window.shownTiles();
}
BENCHMARK(BM_ProfilesPageUpdateAfterSelection)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

}  // namespace
