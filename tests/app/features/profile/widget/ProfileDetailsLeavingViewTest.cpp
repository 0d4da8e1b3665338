#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "core/async/ReplaySubject.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/Holders.h"
#include "features/common/widget/DialogHost.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/HasAnyProfileProvider.h"
#include "features/profile/widget/DiscardChangesDialogModel.h"
#include "features/profile/widget/ProfileDetailsPageModel.h"
#include "features/profile/widget/json_editor/JsonEditorModel.h"
#include "support/EventLoop.h"
#include "support/FindObject.h"
#include "support/ProfileValues.h"
#include "support/RecordingProfileRepository.h"
#include "support/RootViewOverFakes.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using testing::processEventsUntil;

// The details page's own repository, listing its profiles for the profiles
// page under it (which leaves for home when there are none).
class ListingProfileRepository : public testing::RecordingProfileRepository {
  public:
    StreamPtr<Result<std::vector<ProfileEntity>, ProfileFailure>> watchAll(ProfilesSort,
                                                                           SortMode) override {
        return ReplaySubject<Result<std::vector<ProfileEntity>, ProfileFailure>>::seeded(
            std::vector<ProfileEntity>(profiles.begin(), profiles.end()));
    }
};

// The profile details page in the root view of a wide window, pushed over
// the profiles page, as the user leaves it: with unsaved edits the user's
// ways back ask "Discard changes?" first; without, and by Save or the
// program's own navigation, the page closes at once.
class ProfileDetailsLeavingViewTest : public ::testing::Test, protected testing::RootViewOverFakes {
  protected:
    void SetUp() override {
        publishPlatformFakes();
        storeSignIn(QStringLiteral("T1"), QStringLiteral("user@example.com"));
        repository->profiles.insert(
            QStringLiteral("p1"),
            testing::localProfile(QStringLiteral("p1"), QStringLiteral("Mine")));
        repository->generated.insert(
            QStringLiteral("p1"),
            QStringLiteral(R"({"outbounds":[{"type":"vless","tag":"p","server":"a.example"}]})"));
        showRoot(holders, wideWindow, QStringLiteral("homePage"), AppThemeMode::light,
                 AppLocale::en);
    }
    void TearDown() override { unmountRoot(); }

    void open() {
        auto& router = holders.notifier(appRouterProvider);
        router.goNamed(QStringLiteral("profiles"));
        settle();
        router.pushNamed(QStringLiteral("profileDetails"),
                         {{QStringLiteral("id"), QStringLiteral("p1")}});
        ASSERT_TRUE(processEventsUntil(
            [&] {
                return shown("profileDetailsList") && !inTransition(find("profileDetailsList"));
            },
            appearLimitMs));
        settle();
        ASSERT_EQ(location(), QStringLiteral("/profiles/p1"));
    }
    // Types `text` at the end of the name field, which keeps the focus.
    void typeName(const QString& text) {
        auto* field = testing::findObject<QQuickItem>(find(QStringLiteral("profileDetailsName")),
                                                      QStringLiteral("customTextFormFieldInput"));
        ASSERT_NE(field, nullptr);
        clickItem(field);
        ASSERT_TRUE(processEventsUntil([&] { return field->hasActiveFocus(); }, appearLimitMs));
        QTest::keyClick(view.get(), Qt::Key_End);
        for (const QChar c : text) {
            QTest::keyClick(view.get(), c.toLatin1());
        }
    }
    QString name() {
        return testing::findObject<QQuickItem>(find(QStringLiteral("profileDetailsName")),
                                               QStringLiteral("customTextFormFieldInput"))
            ->property("text")
            .toString();
    }
    // The "Discard changes?" question on screen, or null.
    DiscardChangesDialogModel* question() {
        auto* host = find<DialogHost>(QStringLiteral("dialogHost"));
        const auto open = host ? host->openDialogs() : QList<QObject*>{};
        return open.isEmpty() ? nullptr
                              : qobject_cast<DiscardChangesDialogModel*>(
                                    open.last()->property("model").value<QObject*>());
    }
    bool asked() {
        return processEventsUntil([&] { return question() != nullptr; }, appearLimitMs);
    }
    bool closed() {
        return processEventsUntil(
            [&] { return location() == QStringLiteral("/profiles") && shown("profilesPage"); },
            appearLimitMs);
    }

    std::shared_ptr<ListingProfileRepository> repository =
        std::make_shared<ListingProfileRepository>();
    ProviderContainer holders{rootOverrides({
        profileRepositoryProvider.overrideWithValue(std::shared_ptr<ProfileRepository>(repository)),
        hasAnyProfileProvider.overrideWith(
            [](Ref) -> StreamPtr<bool> { return ReplaySubject<bool>::seeded(true); }),
    })};
};

// Each way back of the user asks before unsaved edits are lost: dismissing
// the question (or "Keep editing") keeps the page and the edit, "Discard"
// leaves.
TEST_F(ProfileDetailsLeavingViewTest, EveryWayBackAsksBeforeDroppingAnEdit) {
    for (const auto way : {BackBy::escape, BackBy::button, BackBy::altLeft, BackBy::mouseBack}) {
        SCOPED_TRACE(nameOf(way));
        open();
        typeName(QStringLiteral(" edited"));
        ASSERT_EQ(name(), QStringLiteral("Mine edited"));

        pressBack(way);
        ASSERT_TRUE(asked());
        EXPECT_EQ(question()->title(), QStringLiteral("Discard changes?"));
        EXPECT_EQ(location(), QStringLiteral("/profiles/p1"));
        if (way == BackBy::escape) {
            render(QStringLiteral("profile-details-discard-question.png"));
        }
        key(Qt::Key_Escape);  // dismissed: keeps editing
        ASSERT_TRUE(processEventsUntil([&] { return question() == nullptr; }, appearLimitMs));
        settle();
        EXPECT_EQ(location(), QStringLiteral("/profiles/p1"));
        EXPECT_EQ(name(), QStringLiteral("Mine edited"));

        pressBack(way);
        ASSERT_TRUE(asked());
        click(QStringLiteral("keepEditingButton"));
        ASSERT_TRUE(processEventsUntil([&] { return question() == nullptr; }, appearLimitMs));
        EXPECT_EQ(location(), QStringLiteral("/profiles/p1"));

        pressBack(way);
        ASSERT_TRUE(asked());
        click(QStringLiteral("discardButton"));
        EXPECT_TRUE(closed());
        EXPECT_TRUE(repository->saves.empty());
    }
}

// Without an edit the ways back leave at once.
TEST_F(ProfileDetailsLeavingViewTest, WithoutAnEditTheWayBackAsksNothing) {
    for (const auto way : {BackBy::escape, BackBy::button}) {
        SCOPED_TRACE(nameOf(way));
        open();
        pressBack(way);
        EXPECT_TRUE(closed());
        EXPECT_EQ(question(), nullptr);
    }
}

// Text typed in the editor's text view counts at once, before the editor's
// quiet spell has passed.
TEST_F(ProfileDetailsLeavingViewTest, TextTypedInTheEditorCountsAsAnEdit) {
    open();
    auto* model = find(QStringLiteral("profileDetailsPage"))->findChild<ProfileDetailsPageModel*>();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->editor(), nullptr);
    model->editor()->setView(QStringLiteral("text"));
    ASSERT_TRUE(processEventsUntil([&] { return shown("jsonEditorText"); }, appearLimitMs));
    auto* text = find(QStringLiteral("jsonEditorText"));
    clickItem(text);
    ASSERT_TRUE(processEventsUntil([&] { return text->hasActiveFocus(); }, appearLimitMs));
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view.get(), ' ');
    pressBack(BackBy::escape);
    ASSERT_TRUE(asked());
    click(QStringLiteral("keepEditingButton"));
    ASSERT_TRUE(processEventsUntil([&] { return question() == nullptr; }, appearLimitMs));
    EXPECT_EQ(location(), QStringLiteral("/profiles/p1"));
}

// Save leaves without asking, and so does the program's own navigation,
// which drops the edits.
TEST_F(ProfileDetailsLeavingViewTest, SaveAndTheProgramLeaveWithoutAsking) {
    open();
    typeName(QStringLiteral(" saved"));
    click(QStringLiteral("profileDetailsSave"));
    EXPECT_TRUE(closed());
    EXPECT_EQ(question(), nullptr);
    ASSERT_EQ(repository->saves.size(), 1u);

    open();
    typeName(QStringLiteral(" dropped"));
    holders.notifier(appRouterProvider).goNamed(QStringLiteral("home"));
    EXPECT_TRUE(processEventsUntil([&] { return shown("homePage"); }, appearLimitMs));
    settle();
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(repository->saves.size(), 1u);
}

}  // namespace
}  // namespace velqor
