#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickView>
#include <QRectF>
#include <cmath>

#include "core/app_info/AppInfoProvider.h"
#include "core/app_info/EnvironmentProvider.h"
#include "core/db/DbProvider.h"
#include "core/db/tables/ProfileEntriesCompanion.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/localization/AppLocale.h"
#include "core/localization/TranslationLoadFailure.h"
#include "core/localization/Translations.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/Holders.h"
#include "features/common/widget/ConfirmationDialogModel.h"
#include "features/common/widget/DialogHost.h"
#include "features/profile/widget/ProfilesPageModel.h"
#include "support/EventLoop.h"
#include "support/FindObject.h"
#include "support/RootViewOverFakes.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

constexpr qint64 kPageGiB = 1073741824;

// The profiles page of a wide window in the root view, over fakes and a
// stored subscription of which 7 GiB of 50 are used, in one language per
// test. Every test fails on any QML warning (binding loops included).
class ProfilesPageViewTest : public ::testing::TestWithParam<AppLocale>,
                             protected testing::RootViewOverFakes {
  protected:
    void SetUp() override {
        publishPlatformFakes();
        storeSignIn(QStringLiteral("T1"), QStringLiteral("user@example.com"));
        ASSERT_TRUE(runTask(holders.future(preferencesStoreProvider)));
        runTask(holders.future(appDirectoriesProvider));
        runTask(holders.future(appInfoProvider));
        auto row = ProfileEntriesCompanion::insert(QStringLiteral("sub-1"), ProfileType::remote,
                                                   true, QStringLiteral("Work subscription"),
                                                   QDateTime::currentDateTimeUtc());
        row.url = std::optional<QString>(QStringLiteral("https://sub.example.com/s/1"));
        row.upload = std::optional<qint64>(2 * kPageGiB);
        row.download = std::optional<qint64>(5 * kPageGiB);
        row.total = std::optional<qint64>(50 * kPageGiB);
        row.expire =
            std::optional<QDateTime>(QDateTime::currentDateTimeUtc().addDays(30).addSecs(3600));
        // The database outlives a test within one process: each test starts
        // from this one row.
        const auto inserted = runTask(
            holders.read(dbProvider)->run([row](DbConnection& c) -> tl::expected<qint64, DbError> {
                if (auto cleared = c.execute(QStringLiteral("DELETE FROM profile_entries"));
                    !cleared) {
                    return cleared;
                }
                return c.insert(row);
            }));
        ASSERT_TRUE(inserted.has_value()) << inserted.error().toString().toStdString();
    }

    void TearDown() override { unmountRoot(); }

    // The root view in `GetParam()`'s language on the profiles page.
    void openPage() {
        showRoot(holders, wideWindow, QStringLiteral("homePage"), AppThemeMode::light, GetParam());
        ASSERT_FALSE(HasFatalFailure());
        holders.notifier(appRouterProvider).goNamed(QStringLiteral("profiles"));
        ASSERT_TRUE(
            processEventsUntil([&] { return shown(QStringLiteral("profileTile")); }, appearLimitMs))
            << "at " << location().toStdString() << "; " << warnings().toStdString();
        settle();
    }

    QRectF sceneRect(QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    QObject* topDialog() {
        auto* host = find<DialogHost>(QStringLiteral("dialogHost"));
        const auto open = host ? host->openDialogs() : QList<QObject*>{};
        return open.isEmpty() ? nullptr : open.last();
    }

    void render(const QString& what) {
        RootViewOverFakes::render(QStringLiteral("%1-%2.png").arg(what, GetParam().name()));
    }

    ProviderContainer holders{
        rootOverrides({environmentProvider.overrideWithValue(Environment::prod)})};
};

// The bar fills the used share (7 of 50 GiB) from the leading edge: the left
// one left to right, the right one right to left. The figures beside it are
// ASCII digits in every language.
TEST_P(ProfilesPageViewTest, TrafficBarFillsTheUsedShareFromTheLeadingEdge) {
    openPage();
    auto* bar = find(QStringLiteral("remainingTrafficIndicator"));
    auto* fill = find(QStringLiteral("remainingTrafficFill"));
    ASSERT_TRUE(bar && fill);
    const QRectF track = sceneRect(bar);
    const QRectF used = sceneRect(fill);
    ASSERT_GT(track.width(), 100);
    EXPECT_NEAR(used.width() / track.width(), 0.14, 0.005);
    if (GetParam().isRightToLeft()) {
        EXPECT_NEAR(used.right(), track.right(), 0.5);
    } else {
        EXPECT_NEAR(used.left(), track.left(), 0.5);
    }
    auto* traffic = find(QStringLiteral("profileTrafficText"));
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(traffic->property("text").toString(), QStringLiteral("\u200E7GiB / 50GiB"));
    auto* remaining = find(QStringLiteral("profileRemainingText"));
    ASSERT_NE(remaining, nullptr);
    EXPECT_TRUE(remaining->property("text").toString().contains(QStringLiteral("30")))
        << remaining->property("text").toString().toStdString();
    render(QStringLiteral("profiles-page"));
}

// The tile's "Delete" asks first; the question opens without a warning
// (no binding loop in any language) and fits its text inside the panel.
TEST_P(ProfilesPageViewTest, DeleteAsksFirstAndTheQuestionFitsItsPanel) {
    openPage();
    auto built = runTask(GetParam().build());
    ASSERT_TRUE(built.has_value());
    const Translations& tree = **built;
    auto* page = find(QStringLiteral("profilesPage"))->findChild<ProfilesPageModel*>();
    ASSERT_NE(page, nullptr);
    click(QStringLiteral("profileActionButton"));
    int deleteId = -1;
    for (const auto& value : page->menu()->entries()) {
        const auto entry = value.toMap();
        if (entry[QStringLiteral("title")].toString() == tree.common().delete_()) {
            deleteId = entry[QStringLiteral("id")].toInt();
        }
    }
    ASSERT_GE(deleteId, 0);
    page->menu()->activate(deleteId);
    ASSERT_TRUE(processEventsUntil([&] { return topDialog() != nullptr; }, appearLimitMs));
    settle();
    auto* question =
        qobject_cast<ConfirmationDialogModel*>(topDialog()->property("model").value<QObject*>());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), tree.dialogs().confirmation().profile().delete_().title());

    // The message lies inside the dialog's panel, with the panel's padding
    // on both sides.
    auto* dialog = qobject_cast<QQuickItem*>(
        topDialog()->property("contentItem").value<QQuickItem*>()->parentItem());
    ASSERT_NE(dialog, nullptr);
    auto* message = find(QStringLiteral("confirmationMessage"));
    ASSERT_NE(message, nullptr);
    const QRectF panel = sceneRect(dialog);
    const QRectF text = sceneRect(message);
    EXPECT_GE(text.left(), panel.left() + 1);
    EXPECT_LE(text.right(), panel.right() - 1);
    EXPECT_LE(message->property("contentWidth").toReal(), message->width() + 0.5);
    // The panel is whole pixels wide and starts on a whole pixel, and the
    // footer ends where it ends (no step at its edge).
    EXPECT_EQ(dialog->width(), std::round(dialog->width()));
    EXPECT_EQ(dialog->x(), std::round(dialog->x()));
    auto* footer = topDialog()->property("footer").value<QQuickItem*>();
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->x(), 0);
    EXPECT_EQ(footer->width(), dialog->width());
    render(QStringLiteral("dialog-delete-profile"));
    key(Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([&] { return topDialog() == nullptr; }, appearLimitMs));
}

// A tile's menu opens under its button, lined up with the button's outer
// edge: 16 px from the window's left edge, and right to left from its right
// edge, as the tiles are.
TEST_P(ProfilesPageViewTest, TheMenuKeepsTheTilesInsetInEveryDirection) {
    openPage();
    auto* button = find(QStringLiteral("profileActionButton"));
    ASSERT_NE(button, nullptr);
    QObject* menu = nullptr;
    for (QQuickItem* at = button; at != nullptr && menu == nullptr; at = at->parentItem()) {
        menu = at->property("menu").value<QObject*>();
    }
    ASSERT_NE(menu, nullptr);
    click(QStringLiteral("profileActionButton"));
    ASSERT_TRUE(
        processEventsUntil([&] { return menu->property("opened").toBool(); }, appearLimitMs));
    settle();
    auto* panel = menu->property("contentItem").value<QQuickItem*>()->parentItem();
    ASSERT_NE(panel, nullptr);
    const QRectF opened = sceneRect(panel);
    const QRectF tile = sceneRect(find(QStringLiteral("profileTile")));
    const qreal width = view->width();
    if (GetParam().isRightToLeft()) {
        EXPECT_NEAR(width - opened.right(), width - tile.right(), 0.5);
    } else {
        EXPECT_NEAR(opened.left(), tile.left(), 0.5);
    }
    EXPECT_NEAR(width - tile.right(), 16, 0.5);
    render(QStringLiteral("profiles-page-menu"));
    key(Qt::Key_Escape);
    EXPECT_TRUE(
        processEventsUntil([&] { return !menu->property("visible").toBool(); }, appearLimitMs));
}

INSTANTIATE_TEST_SUITE_P(Locales, ProfilesPageViewTest,
                         ::testing::Values(AppLocale::en, AppLocale::fa, AppLocale::ar),
                         [](const ::testing::TestParamInfo<AppLocale>& info) {
                             return info.param.name().toStdString();
                         });

}  // namespace
}  // namespace velqor
