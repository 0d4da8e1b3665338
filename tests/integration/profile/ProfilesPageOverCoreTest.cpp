#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QTest>
#include <future>
#include <map>

#include "bootstrap/RouterInputOverrides.h"
#include "core/app_info/AppInfoProvider.h"
#include "core/app_info/EnvironmentProvider.h"
#include "core/db/DbProvider.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/logger/LogRoot.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/Holders.h"
#include "features/common/widget/ConfirmationDialogModel.h"
#include "features/common/widget/DialogHost.h"
#include "features/common/widget/QrCodeDialogModel.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/profile/widget/ProfileTileModel.h"
#include "features/profile/widget/ProfilesPageModel.h"
#include "support/EventLoop.h"
#include "support/FakeClipboard.h"
#include "support/FakePlatformRegistry.h"
#include "support/HoverEffects.h"
#include "support/LogAndToastRecorder.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingLogPrinter.h"
#include "support/RootViewDriver.h"
#include "support/RunTask.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// The profiles page of a wide window, reached from the home page, over the
// core and a loopback subscription server: the tiles, their menus
// and the page's actions, as a user drives them.

namespace velqor {
namespace {

using testing::LoopbackHttpServer;
using testing::processEventsUntil;
using testing::runTask;

class ProfilesPageOverCoreTest : public ::testing::Test, protected testing::RootViewDriver {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        platform.registry.publish<platform::Clipboard>(clipboard);
        runTask(holders.future(appDirectoriesProvider));
        ASSERT_TRUE(runTask(holders.future(preferencesStoreProvider)));
        runTask(holders.future(appInfoProvider));
        runTask(holders.read(tavrinCoreServiceProvider)->init());
        repository = runTask(holders.future(profileRepositoryProvider));
        recorded.watchToasts(holders);
    }

    void TearDown() override {
        releaseDb();
        unmount();
    }

    std::vector<Override> overrides() {
        auto all = RouterInputOverrides::all();
        all.push_back(platform.override());
        all.push_back(environmentProvider.overrideWithValue(Environment::prod));
        return all;
    }

    // A subscription of the loopback server, added as the application adds it.
    void addSubscription(const QString& path) {
        const auto done = runTask(repository->upsertRemote(server.url(path).toString())(), 20000);
        ASSERT_TRUE(done) << done.error().toString().toStdString();
    }
    void addLocal(const QString& name) {
        const auto done = runTask(
            repository->addLocal(QStringLiteral("trojan://pw@a.example:443#") + name)(), 20000);
        ASSERT_TRUE(done) << done.error().toString().toStdString();
    }
    // A stored remote row that no server answers for.
    void storeRemoteRow(const QString& id, const QString& name, const QString& url) {
        auto row = ProfileEntriesCompanion::insert(id, ProfileType::remote, false, name,
                                                   QDateTime::currentDateTimeUtc());
        row.url = std::optional<QString>(url);
        const auto inserted = runTask(
            holders.read(dbProvider)->run([row](DbConnection& c) { return c.insert(row); }));
        ASSERT_TRUE(inserted.has_value()) << inserted.error().toString().toStdString();
    }
    qsizetype storedCount() {
        const auto rows = runTask(holders.read(dbProvider)->run([](DbConnection& c) {
            return c.select(QStringLiteral("SELECT id FROM profile_entries"));
        }));
        return rows ? static_cast<qsizetype>(rows->size()) : -1;
    }

    // The root view in a wide window, from the home page to the profiles
    // page by its button.
    void openPage(int tiles) {
        showHome(holders);
        ASSERT_FALSE(HasFatalFailure());
        click(QStringLiteral("profilesButton"));
        ASSERT_TRUE(processEventsUntil([&] { return tilesShown() == tiles; }, appearLimitMs))
            << tilesShown() << " at " << location().toStdString();
        page = shownItem("profilesPage")->findChild<ProfilesPageModel*>();
        ASSERT_NE(page, nullptr);
    }

    AppRouterNotifier& router() { return holders.notifier(appRouterProvider); }
    bool shown(const QString& name) { return shownItem(name) != nullptr; }
    int tilesShown() { return static_cast<int>(shownItems(QStringLiteral("profileTile")).size()); }
    QQuickItem* tile(const QString& name) {
        for (auto* item : shownItems(QStringLiteral("profileTile"))) {
            if (item->property("name").toString() == name) {
                return item;
            }
        }
        return nullptr;
    }
    QQuickItem* part(QQuickItem* tile, const QString& name) { return shownItem(tile, name); }
    QString idOf(const QString& name) {
        auto* item = tile(name);
        return item ? item->property("profileId").toString() : QString();
    }

    // The menu of the tile named `name`, opened by its button: the titles of
    // its entries, the submenu's after a "/".
    std::map<QString, int> openMenu(const QString& name) {
        clickItem(part(tile(name), QStringLiteral("profileActionButton")));
        std::map<QString, int> entries;
        for (const auto& value : page->menu()->entries()) {
            const auto entry = value.toMap();
            const QString title = entry[QStringLiteral("title")].toString();
            entries[title] = entry[QStringLiteral("id")].toInt();
            for (const auto& sub : entry[QStringLiteral("entries")].toList()) {
                const auto subEntry = sub.toMap();
                entries[title + "/" + subEntry[QStringLiteral("title")].toString()] =
                    subEntry[QStringLiteral("id")].toInt();
            }
        }
        return entries;
    }
    void choose(const std::map<QString, int>& entries, const QString& title) {
        const auto found = entries.find(title);
        ASSERT_NE(found, entries.end()) << title.toStdString();
        page->menu()->activate(found->second);
    }

    template <class M>
    M* openDialog() {
        M* model = nullptr;
        processEventsUntil(
            [&] {
                auto* host = qobject_cast<DialogHost*>(shownItem("dialogHost"));
                if (!host) {
                    host = view->rootObject()->findChild<DialogHost*>();
                }
                const auto open = host ? host->openDialogs() : QList<QObject*>{};
                model = open.isEmpty()
                            ? nullptr
                            : qobject_cast<M*>(open.last()->property("model").value<QObject*>());
                return model != nullptr;
            },
            10000);
        return model;
    }
    // Keeps the database's worker busy until releaseDb() (at the latest when
    // the test ends): a job sent meanwhile waits behind it, so no operation
    // that writes to the database can finish.
    void holdDb() {
        auto released = dbReleased.get_future().share();
        dbHeld = holders.read(dbProvider)
                     ->post(
                         [released](DbConnection&) -> tl::expected<bool, DbError> {
                             released.wait();
                             return true;
                         },
                         [](const tl::expected<bool, DbError>&) {});
        ASSERT_TRUE(dbHeld);
    }
    void releaseDb() {
        if (dbHeld) {
            dbHeld = false;
            dbReleased.set_value();
        }
    }
    int selections() {
        int count = 0;
        for (const auto& record : recorded.printer->records) {
            count +=
                record.message.startsWith(QStringLiteral("changing active profile to")) ? 1 : 0;
        }
        return count;
    }

    // Declared before the holders: it records their teardown too.
    testing::LogAndToastRecorder recorded;
    testing::FakePlatformRegistry platform;
    std::shared_ptr<testing::FakeClipboard> clipboard = std::make_shared<testing::FakeClipboard>();
    ProviderContainer holders{overrides()};
    LoopbackHttpServer server{[](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply::ok(
            "vless://id@a.example:443#A\ntrojan://pw@b.example:443#B\n");
    }};
    std::shared_ptr<ProfileRepository> repository;
    ProfilesPageModel* page = nullptr;
    std::promise<void> dbReleased;
    bool dbHeld = false;
};

TEST_F(ProfilesPageOverCoreTest, TheRouteShowsThePageAndALocalTileHasOnlyItsOwnActions) {
    addLocal(QStringLiteral("Pasted"));
    openPage(1);
    EXPECT_TRUE(shown(QStringLiteral("page:profiles")));
    EXPECT_TRUE(shown(QStringLiteral("profilesPage")));

    auto* local = tile(QStringLiteral("Pasted"));
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(part(local, QStringLiteral("remainingTrafficIndicator")), nullptr);
    EXPECT_EQ(part(local, QStringLiteral("profileTrafficText")), nullptr);
    EXPECT_NE(part(local, QStringLiteral("activeProfileDivider")), nullptr);

    const auto entries = openMenu(QStringLiteral("Pasted"));
    QStringList titles;
    for (const auto& [title, id] : entries) {
        titles << title;
    }
    EXPECT_EQ(titles, (QStringList{"Delete", "Edit", "Share", "Share/JSON to clipboard"}));

    // The menu button toggles the menu.
    auto* button = part(local, QStringLiteral("profileActionButton"));
    auto* menu = button->parentItem()->parentItem()->property("menu").value<QObject*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return menu->property("opened").toBool(); }));
    clickItem(button);
    ASSERT_TRUE(processEventsUntil([&] { return !menu->property("visible").toBool(); }));

    choose(entries, QStringLiteral("Share/JSON to clipboard"));
    ASSERT_TRUE(processEventsUntil([&] { return clipboard->content.has_value(); }, 15000));
    EXPECT_TRUE(clipboard->content->contains(QStringLiteral("\"outbounds\"")))
        << clipboard->content->left(200).toStdString();
    EXPECT_TRUE(processEventsUntil([&] {
        return recorded.toasts.contains(QStringLiteral("Added to clipboard successfully"));
    }));
}

// The tile's menu button: its tool tip goes as the menu opens and stays
// away after a choice from it.
TEST_F(ProfilesPageOverCoreTest, MenuButtonToolTipLeavesWithItsMenu) {
    testing::HoverEffects hovering;
    addLocal(QStringLiteral("Pasted"));
    openPage(1);
    auto* button = part(tile(QStringLiteral("Pasted")), QStringLiteral("profileActionButton"));
    hover(button);
    ASSERT_TRUE(processEventsUntil([&] { return shownToolTip() != nullptr; }, appearLimitMs));
    EXPECT_EQ(shownToolTip()->property("text").toString(), QStringLiteral("Show menu"));
    clickItem(button);
    ASSERT_TRUE(
        processEventsUntil([&] { return shownItemWithText("Delete") != nullptr; }, appearLimitMs));
    EXPECT_TRUE(processEventsUntil([&] { return shownToolTip() == nullptr; }, appearLimitMs))
        << "the tip stays over the open menu";
    clickItem(shownItemWithText(QStringLiteral("Delete")));
    auto* confirm = openDialog<ConfirmationDialogModel>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(shownToolTip(), nullptr) << "the tip comes back after the choice";
    confirm->cancel();
    settle();
    EXPECT_EQ(shownToolTip(), nullptr);
}

// The page is a branch root reached from home's title bar: its own back
// button, Escape, Alt+Left, Backspace and the mouse's back button lead home
// again.
TEST_F(ProfilesPageOverCoreTest, EveryWayBackLeadsHome) {
    addLocal(QStringLiteral("Pasted"));
    openPage(1);
    for (const auto way :
         {BackBy::button, BackBy::escape, BackBy::altLeft, BackBy::backspace, BackBy::mouseBack}) {
        SCOPED_TRACE(nameOf(way));
        if (location() != QStringLiteral("/profiles")) {
            click(QStringLiteral("profilesButton"));
        }
        ASSERT_TRUE(processEventsUntil(
            [&] { return shown(QStringLiteral("profilesPage")) && tilesShown() == 1; },
            appearLimitMs));
        pressBack(way);
        EXPECT_EQ(location(), QStringLiteral("/home"));
        EXPECT_TRUE(
            processEventsUntil([&] { return shown(QStringLiteral("homePage")); }, appearLimitMs));
    }
}

TEST_F(ProfilesPageOverCoreTest, ShareLinksKeepThePortAndDropTheUserInformation) {
    addLocal(QStringLiteral("Active"));
    storeRemoteRow(QStringLiteral("6f1c0b1e-2a7d-4e55-9d1e-0c6b8f3a9d21"), QStringLiteral("N"),
                   QStringLiteral("https://alice:s3cret@127.0.0.1:8443/sub?token=1"));
    openPage(2);

    const QString link = QStringLiteral("https://127.0.0.1:8443/sub?token=1#N");
    auto entries = openMenu(QStringLiteral("N"));
    EXPECT_TRUE(entries.contains(QStringLiteral("Update")));
    choose(entries, QStringLiteral("Share/URL to clipboard"));
    EXPECT_EQ(clipboard->content, link);
    EXPECT_TRUE(processEventsUntil([&] {
        return recorded.toasts.contains(QStringLiteral("Added to clipboard successfully"));
    }));

    entries = openMenu(QStringLiteral("N"));
    choose(entries, QStringLiteral("Share/Show URL QR"));
    auto* qr = openDialog<QrCodeDialogModel>();
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->data(), link);
    EXPECT_EQ(qr->message(), "N");
}

TEST_F(ProfilesPageOverCoreTest, UpdateAndUpdateSubscriptionsAskTheServer) {
    addSubscription(QStringLiteral("/sub"));
    openPage(1);
    auto* subscription = tile(QStringLiteral("sub"));
    ASSERT_NE(subscription, nullptr);

    const auto before = server.requests.size();
    choose(openMenu(QStringLiteral("sub")), QStringLiteral("Update"));
    ASSERT_TRUE(processEventsUntil(
        [&] { return recorded.toasts.contains(QStringLiteral("Profile updated successfully")); },
        20000));
    EXPECT_EQ(server.requests.size(), before + 1);

    // A forced check refreshes the subscription although its interval has
    // not passed.
    const auto afterUpdate = server.requests.size();
    clickItem(shownItem("updateSubscriptionsButton"));
    ASSERT_TRUE(processEventsUntil([&] { return server.requests.size() > afterUpdate; }, 20000));
}

TEST_F(ProfilesPageOverCoreTest, TwoQuickTapsOnATileMakeOneSelection) {
    addLocal(QStringLiteral("First"));
    addLocal(QStringLiteral("Second"));
    openPage(2);
    auto* other = tile(QStringLiteral("First"));
    ASSERT_NE(other, nullptr);
    ASSERT_FALSE(other->property("active").toBool());
    const QString id = idOf(QStringLiteral("First"));
    // The tile goes with its page, which the first tap leaves.
    QPointer<ProfileTileModel> tileModel = other->findChild<ProfileTileModel*>();
    ASSERT_FALSE(tileModel.isNull());
    auto* selectArea = part(other, QStringLiteral("profileSelectArea"));
    ASSERT_NE(selectArea, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !inTransition(selectArea); }, appearLimitMs));

    // The second tap comes while the first one's selection is still being
    // written, however fast the database is.
    holdDb();
    clickItem(selectArea);
    ASSERT_FALSE(tileModel.isNull());
    EXPECT_TRUE(tileModel->selecting());
    tileModel->select();
    EXPECT_EQ(router().location(), "/home");
    releaseDb();
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const auto active = holders.read(activeProfileProvider).value();
            return active && *active && (*active)->id() == id &&
                   (tileModel.isNull() || !tileModel->selecting());
        },
        15000));
    EXPECT_EQ(selections(), 1);
}

TEST_F(ProfilesPageOverCoreTest, CancellingTheDeleteKeepsTheProfileAndDeletingTheLastGoesHome) {
    addLocal(QStringLiteral("Only"));
    openPage(1);

    choose(openMenu(QStringLiteral("Only")), QStringLiteral("Delete"));
    auto* question = openDialog<ConfirmationDialogModel>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), "Delete profile");
    EXPECT_EQ(question->message(), "Are you sure you want to permanently delete this profile?");
    question->cancel();
    processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(router().location(), "/profiles");

    choose(openMenu(QStringLiteral("Only")), QStringLiteral("Delete"));
    question = openDialog<ConfirmationDialogModel>();
    ASSERT_NE(question, nullptr);
    question->ok();
    ASSERT_TRUE(processEventsUntil([&] { return storedCount() == 0; }, 15000));
    ASSERT_TRUE(processEventsUntil([&] { return router().location() == "/home"; }, 10000))
        << router().location().toStdString();
    ASSERT_TRUE(processEventsUntil(
        [&] { return !router().branches().contains(QStringLiteral("profiles")); }, 10000));
    EXPECT_TRUE(processEventsUntil(
        [&] { return recorded.toasts.contains(QStringLiteral("Profile deleted successfully")); }));
}

}  // namespace
}  // namespace velqor
