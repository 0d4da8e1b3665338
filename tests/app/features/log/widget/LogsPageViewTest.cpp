/*
 * Loads the real logs page into a window and checks what it shows for a given log and core state.
 * Records and failures go into the fake repository, pass through the container's providers and
 * reach the page's items, which the tests find by object name. Timers run on a fake scheduler, so
 * a test advances the time by hand and then processes events until the page has followed. Each
 * test ends by requiring that no warning was captured.
 */
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include "core/localization/Strings.h"
#include "core/localization/TranslationsProvider.h"
#include "core/router/PageRegistry.h"
#include "core/state/Holders.h"
#include "features/log/data/LogRepositoryProvider.h"
#include "features/log/notifier/LogsCoreRunningProvider.h"
#include "features/log/notifier/LogsOverviewNotifierProvider.h"
#include "support/EventLoop.h"
#include "support/FakeLogRepository.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/MessageCapture.h"
#include "support/RenderForPeople.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;
using testing::processEventsUntil;

// The logs page in a window of its own, over a scripted log.
class LogsPageViewTest : public ::testing::Test {
  protected:
    // The order matters: translations are awaited before the page is loaded, and the import path,
    // the container and the Strings property have to be in the engine before setSource, because
    // the page's bindings are evaluated while it loads. The final wait makes sure the page is
    // listening to the repository before a test adds records.
    void SetUp() override {
        ASSERT_TRUE(testing::runTask(container.future(translationsProvider)));
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        container.exposeTo(*view.engine());
        view.engine()->rootContext()->setContextProperty(QStringLiteral("Strings"), &strings);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(480, 640);
        view.setSource(PageRegistry::pageUrl(QStringLiteral("LogsPage")));
        ASSERT_EQ(view.status(), QQuickView::Ready)
            << view.errors().value(0).toString().toStdString();
        view.show();
        ASSERT_TRUE(processEventsUntil([&] { return repository->watching(); }));
    }
    // A QML binding error is only logged as a warning and would not fail a test by itself, so the
    // captured list is compared with an empty one.
    void TearDown() override { EXPECT_EQ(messages.warnings(), QStringList()); }

    QQuickItem* item(const char* name) {
        return view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    // The message labels of the rows shown, through the visual tree.
    static QList<QQuickItem*> messageLabels(QQuickItem* root) {
        QList<QQuickItem*> found;
        if (root == nullptr) {
            return found;
        }
        // Walks childItems, the visual tree, because list delegates need not be QObject children
        // of the list, which is what findChild follows. Hidden labels are skipped, though their
        // children are still visited.
        if (root->objectName() == QLatin1String("logMessage") && root->isVisible()) {
            found << root;
        }
        for (auto* child : root->childItems()) {
            found << messageLabels(child);
        }
        return found;
    }
    // An item that does not exist counts as not visible, so a false result does not tell a hidden
    // item from one that was never created.
    bool visible(const char* name) {
        auto* found = item(name);
        return found != nullptr && found->isVisible();
    }

    // Declared first, so it exists before the members below are built and until they are
    // destroyed.
    testing::MessageCapture messages;
    testing::FakePlatformRegistry platform;
    testing::FakeTimerScheduler scheduler;
    std::shared_ptr<testing::FakeLogRepository> repository =
        std::make_shared<testing::FakeLogRepository>();
    // What the connection says of the core; not known at first.
    std::optional<bool> coreRunning;
    // Comes after the repository and the scheduler because its initialiser uses both. The core
    // override captures this and reads coreRunning when the provider is computed, not when the
    // container is built.
    ProviderContainer container{
        {platform.override(),
         logRepositoryProvider.overrideWithValue(std::shared_ptr<LogRepository>(repository)),
         logsCoreRunningProvider.overrideWith(
             [this](Ref) -> std::optional<bool> { return coreRunning; })},
        {},
        &scheduler};
    Strings strings;
    // Declared last and so destroyed first: its engine refers to the strings and the container,
    // which must outlive it.
    QQuickView view;
};

TEST_F(LogsPageViewTest, ShowsLoadingThenTheRecordsNewestAtTheBottom) {
    EXPECT_TRUE(visible("logsLoading"));
    EXPECT_FALSE(visible("logsList"));

    const auto at = [](int second) {
        return std::chrono::sys_time<std::chrono::microseconds>(std::chrono::seconds(second));
    };
    repository->add({LogLevel::info, at(1), QStringLiteral("+0000 time older record")});
    repository->add({LogLevel::error, at(2), QStringLiteral("+0000 time <b>newer</b> record")});
    // The container was given the fake scheduler, so real waiting does not move its timers; the
    // time has to be advanced before the events are processed.
    scheduler.advance(250ms);
    ASSERT_TRUE(processEventsUntil([&] { return visible("logsList"); }));
    EXPECT_FALSE(visible("logsLoading"));

    // Rows are laid out from the bottom: the newest sits lowest.
    QList<QQuickItem*> labels;
    // Rows are created as events run, so the list being visible does not mean that both labels
    // exist yet. The lambda refills labels on each try, and the last result is used below.
    ASSERT_TRUE(processEventsUntil([&] {
        labels = messageLabels(item("logsList"));
        return labels.size() == 2;
    }));
    // The order in the visual tree is not the row order, so the two labels are told apart by their
    // text.
    auto* newer = labels[0]->property("text").toString().contains("newer") ? labels[0] : labels[1];
    auto* older = newer == labels[0] ? labels[1] : labels[0];
    EXPECT_EQ(newer->property("text").toString(), "<b>newer</b> record");
    EXPECT_EQ(newer->property("textFormat").toInt(), Qt::PlainText);
    // Scene y grows downwards, so the greater value is the lower row.
    EXPECT_GT(newer->mapToScene({0, 0}).y(), older->mapToScene({0, 0}).y());
}

TEST_F(LogsPageViewTest, PauseTurnsIntoResumeAndAFailureShowsItsText) {
    auto* pause = item("pauseButton");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->property("text").toString(), "pause");
    container.notifier(logsOverviewNotifierProvider).pause();
    ASSERT_TRUE(
        processEventsUntil([&] { return pause->property("text").toString() == "play_arrow"; }));
    container.notifier(logsOverviewNotifierProvider).resume();

    repository->fail(QStringLiteral("stream broke"));
    scheduler.advance(250ms);
    ASSERT_TRUE(processEventsUntil([&] { return visible("logsError"); }));
    // The page shows a general text, not the "stream broke" that the repository reported.
    EXPECT_EQ(item("logsError")->property("message").toString(), "Unexpected error");
}

// While no core runs the list would wait on for good: the page says that
// the log comes once connected, and the log files can still be shared.
TEST_F(LogsPageViewTest, SaysTheLogComesOnceConnectedWhileNoCoreRuns) {
    // Setting the field alone changes nothing, since the provider keeps its computed value.
    // Invalidating it afterwards makes it run the override again and pick up the new one.
    const auto runs = [&](std::optional<bool> running) {
        coreRunning = running;
        container.invalidate(logsCoreRunningProvider);
    };
    EXPECT_TRUE(visible("logsLoading"));  // start-up: not known yet
    EXPECT_FALSE(visible("logsIdle"));

    runs(false);
    ASSERT_TRUE(processEventsUntil([&] { return visible("logsIdle"); }));
    EXPECT_FALSE(visible("logsLoading"));
    EXPECT_EQ(item("logsIdle")->property("text").toString(),
              "The core's log appears here once connected.");
    testing::renderForPeople(view, QStringLiteral("logs-page-disconnected.png"), 300);
    // Looked up as a plain QObject because item() finds only QQuickItem objects and would give
    // null for any other type.
    auto* shareApp = view.rootObject()->findChild<QObject*>(QStringLiteral("shareAppLogs"));
    ASSERT_NE(shareApp, nullptr);
    EXPECT_TRUE(shareApp->property("enabled").toBool());

    runs(true);  // connecting: its records are on their way
    ASSERT_TRUE(processEventsUntil([&] { return visible("logsLoading"); }));
    EXPECT_FALSE(visible("logsIdle"));

    // Records shown stay shown after the core stopped.
    repository->add({LogLevel::info, {}, QStringLiteral("+0000 time core stopped")});
    scheduler.advance(250ms);
    ASSERT_TRUE(processEventsUntil([&] { return visible("logsList"); }));
    runs(false);
    // Nothing on the page is expected to change here, so the wait is on the provider instead.
    // Without it the two checks below could pass before the stopped state had arrived.
    ASSERT_TRUE(processEventsUntil(
        [&] { return container.read(logsCoreRunningProvider) == std::optional(false); }));
    EXPECT_TRUE(visible("logsList"));
    EXPECT_FALSE(visible("logsIdle"));
}

}  // namespace
}  // namespace velqor
