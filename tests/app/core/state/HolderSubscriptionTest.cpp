/*
 * Creates small QML views that name a holder by its provider's string name and checks that
 * HolderSubscription finds it, feeds bindings and keeps it alive until the view is destroyed. The
 * container is exposed to the engine before a view is created, so the name can be resolved during
 * creation. Property changes travel from setState through stateChanged to the bindings.
 */
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

#include "core/state/HolderSubscription.h"
#include "core/state/Holders.h"
#include "support/FakeTimerScheduler.h"

using namespace velqor;
using velqor::testing::FakeTimerScheduler;

namespace {

class ViewCounterNotifier : public Notifier<int> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY stateChanged)

  public:
    // The plain provider uses the default start of 0, while the family passes its argument here,
    // so the first state reveals which way the notifier was made.
    explicit ViewCounterNotifier(int start = 0) : start_(start) {}
    int count() const { return state(); }
    Q_INVOKABLE void increment() { setState(state() + 1); }

  protected:
    int build() override { return start_; }

  private:
    int start_;
};

const NotifierProvider<ViewCounterNotifier> viewCounterProvider{"testViewCounterProvider",
                                                                {.autoDispose = true}};
const ProviderFamily<NotifierProvider<ViewCounterNotifier>, int> viewCounterFamily{
    "testViewCounterFamily", {.autoDispose = true}};

// Returns null when the QML does not load, after reporting the component's errors, so callers
// assert on the result before using it. The caller owns the object, which outlives the local
// component.
std::unique_ptr<QObject> create(QQmlEngine& engine, const QByteArray& qml) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl::fromLocalFile(QStringLiteral("/View.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << qPrintable(component.errorString());
    return object;
}

}  // namespace

TEST(HolderSubscription, AViewHoldsItsHolderForAsLongAsItLives) {
    FakeTimerScheduler clock;
    ProviderContainer container({}, {}, &clock);
    // Declared after the container, and the view after the engine, so destruction runs from view
    // to engine to container.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    container.exposeTo(engine);

    auto view = create(engine, R"(
        import QtQml
        import Velqor.App
        QtObject {
            property HolderSubscription counter: HolderSubscription { holder: "testViewCounterProvider" }
            property int shown: counter.notifier ? counter.notifier.count : -1
        }
    )");
    ASSERT_TRUE(view);
    clock.advance();
    ASSERT_TRUE(container.exists(viewCounterProvider));
    EXPECT_EQ(view->property("shown").toInt(), 0);

    container.notifier(viewCounterProvider).increment();
    EXPECT_EQ(view->property("shown").toInt(), 1) << "bindings follow the notifier";
    // With C++ ownership the QML garbage collector leaves the notifier alone; its lifetime stays
    // with the container.
    EXPECT_EQ(QQmlEngine::objectOwnership(&container.notifier(viewCounterProvider)),
              QQmlEngine::CppOwnership);

    view.reset();
    clock.advance();
    EXPECT_FALSE(container.exists(viewCounterProvider)) << "released with the view";
}

TEST(HolderSubscription, AFamilyMemberIsNamedWithItsArgument) {
    FakeTimerScheduler clock;
    ProviderContainer container({}, {}, &clock);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    container.exposeTo(engine);

    auto view = create(engine, R"(
        import Velqor.App
        HolderSubscription { holder: "testViewCounterFamily"; argument: 5 }
    )");
    ASSERT_TRUE(view);
    auto* subscription = qobject_cast<HolderSubscription*>(view.get());
    ASSERT_NE(subscription, nullptr);
    ASSERT_NE(subscription->notifier(), nullptr);
    // The argument 5 became the constructor's start value and then the first state.
    EXPECT_EQ(subscription->notifier()->property("count").toInt(), 5);
    clock.advance();
    EXPECT_TRUE(container.exists(viewCounterFamily(5)));
}

#include "HolderSubscriptionTest.moc"
