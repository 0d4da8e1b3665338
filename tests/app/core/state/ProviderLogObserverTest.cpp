/*
 * Compares the lines ProviderLogObserver writes with what happens to the holders in a container.
 * The fixture enables the category's debug output and installs a message handler that collects its
 * lines; both settings apply to the whole process, so TearDown puts them back. Tests pass the
 * observer to a container, change holders and then inspect the collected lines.
 */
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>

#include "core/state/Holders.h"
#include "core/state/ProviderLogObserver.h"
#include "support/FakeTimerScheduler.h"

using namespace velqor;
using velqor::testing::FakeTimerScheduler;

namespace {

class LevelNotifier : public Notifier<int> {
    Q_OBJECT

  public:
    void set(int value) { setState(value); }

  protected:
    int build() override { return 0; }
};
const NotifierProvider<LevelNotifier> levelProvider{"testLevelProvider"};

// Watches the level so that a change produces an update, and starts its value with a recognisable
// text that would give away a leaked value.
const Provider<QString> tokenProvider{
    "testTokenProvider",
    [](Ref ref) { return QStringLiteral("token-%1").arg(ref.watch(levelProvider)); },
    {.autoDispose = true, .secret = true}};

const FutureProvider<int> answerProvider{"testAnswerProvider",
                                         [](Ref) -> QCoro::Task<int> { co_return 42; }};

QStringList captured;
QtMessageHandler previousHandler = nullptr;

// A plain function, as Qt's handler type requires, which is why it works on globals. Messages of
// other categories, or without one, go on to the previous handler so that they are not lost.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArray(context.category) == "velqor.providers") {
        captured << message;
    } else if (previousHandler) {
        previousHandler(type, context, message);
    }
}

class ProviderLogObserverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        captured.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("velqor.providers.debug=true"));
        previousHandler = qInstallMessageHandler(capture);
    }
    void TearDown() override {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
    }

    FakeTimerScheduler clock;
    // Outlives the containers, which are locals in the tests, so it can still receive the
    // disposals that happen while a container is destroyed.
    ProviderLogObserver observer;
};

TEST_F(ProviderLogObserverTest, WritesAddedUpdatedAndDisposedLines) {
    {
        ProviderContainer container({}, {&observer}, &clock);
        container.read(levelProvider);
        container.notifier(levelProvider).set(3);
        container.read(answerProvider);
    }
    // Compared after the inner scope so that the disposal lines are included; they come in reverse
    // order of creation. The answer's coroutine never suspends, so its holder is added with 42
    // already there and has no loading line.
    EXPECT_EQ(captured, (QStringList{
                            "didAddProvider : testLevelProvider : 0",
                            "didUpdateProvider : testLevelProvider : 0 -> 3",
                            "didAddProvider : testAnswerProvider : AsyncData(value: 42)",
                            "didDisposeProvider : testAnswerProvider",
                            "didDisposeProvider : testLevelProvider",
                        }));
}

TEST_F(ProviderLogObserverTest, ASecretHolderIsWrittenByNameOnly) {
    ProviderContainer container({}, {&observer}, &clock);
    auto subscription = container.subscribe(tokenProvider);
    container.notifier(levelProvider).set(7);
    subscription.cancel();
    // Lets the auto-dispose holder go while the container still lives, which produces the disposal
    // line checked below.
    clock.advance();

    // QStringList::contains compares whole entries, so these checks also prove that nothing
    // follows the name.
    EXPECT_TRUE(captured.contains("didAddProvider : testTokenProvider"));
    EXPECT_TRUE(captured.contains("didUpdateProvider : testTokenProvider"));
    EXPECT_TRUE(captured.contains("didDisposeProvider : testTokenProvider"));
    for (const auto& line : captured) {
        EXPECT_FALSE(line.contains("token-")) << line.toStdString();
    }
}

TEST_F(ProviderLogObserverTest, TheCategoryIsQuietUnlessEnabled) {
    QLoggingCategory::setFilterRules(QString());
    ProviderContainer container({}, {&observer}, &clock);
    // The capturing handler is still installed, so an empty list means the category itself held
    // the line back.
    container.read(levelProvider);
    EXPECT_TRUE(captured.isEmpty());
}

#include "ProviderLogObserverTest.moc"

}  // namespace
