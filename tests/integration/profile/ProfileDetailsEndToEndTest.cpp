#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <string>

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
#include "features/app/widget/RootView.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/ProfileDetailsNotifierProvider.h"
#include "features/profile/widget/ProfileDetailsPageModel.h"
#include "support/EventLoop.h"
#include "support/FakeAppLifecycle.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeSystemAppearance.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingLogPrinter.h"
#include "support/RunTask.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// The profile details page in the application's window, offscreen, over the
// stand-in core library on this run's core port and a subscription served
// on a loopback port: the page opens through the router by its route name
// with the profile's id (as the profiles page's "Edit" does), saves through
// the real repository and the core, and closes.

namespace velqor {
namespace {

using testing::LoopbackHttpServer;
using testing::processEventsFor;
using testing::processEventsUntil;
using testing::runTask;

QQuickItem* findShown(QQuickItem* root, const QString& name) {
    if (root == nullptr || !root->isVisible()) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (auto* child : root->childItems()) {
        if (auto* found = findShown(child, name)) {
            return found;
        }
    }
    return nullptr;
}

class ProfileDetailsEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        previousThreshold_ = LogRoot::threshold();
        previousPrinter_ = LogRoot::printer();
        LogRoot::configure(LoggerLevel::all, printer);
        runTask(holders.future(appDirectoriesProvider));
        ASSERT_TRUE(runTask(holders.future(preferencesStoreProvider)));
        runTask(holders.future(appInfoProvider));
        runTask(holders.read(tavrinCoreServiceProvider)->init(), 20000);
        repository = runTask(holders.future(profileRepositoryProvider));
        configs = holders.read(appDirectoriesProvider).value()->workingDir + "/configs";
        toastConnection_ =
            QObject::connect(holders.read(inAppNotificationControllerProvider).get(),
                             &InAppNotificationController::toastRequested,
                             [this](const Toast& toast) { toasts << toast.message; });
    }
    void TearDown() override {
        QObject::disconnect(toastConnection_);
        view.reset();
        root.reset();
        LogRoot::configure(previousThreshold_, previousPrinter_);
    }

    void mount() {
        RootView::Services services{holders, appearance, lifecycle};
        services.firstRunSteps = [] {
            FirstRunRoutine::Steps steps;
            steps.introCompleted = [] { return true; };
            return steps;
        };
        root = std::make_unique<RootView>(std::move(services));
        root->setNotificationController(holders.read(inAppNotificationControllerProvider).get());
        view = std::make_unique<QQuickView>();
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(868, 900);
        root->mount(*view);
        view->show();
        ASSERT_TRUE(processEventsUntil([&] { return item("homePage") != nullptr; }, 15000))
            << router().location().toStdString();
    }
    AppRouterNotifier& router() { return holders.notifier(appRouterProvider); }
    QQuickItem* item(const QString& name) { return findShown(view->contentItem(), name); }
    QQuickItem* item(const char* name) { return item(QString::fromLatin1(name)); }

    // Opens the details page of `id` as "Edit" does and waits for its form.
    ProfileDetailsPageModel* openDetails(const QString& id) {
        router().goNamed(QStringLiteral("profiles"));
        EXPECT_TRUE(processEventsUntil([&] { return item("page:profiles") != nullptr; }, 15000));
        router().pushNamed(QStringLiteral("profileDetails"), {{QStringLiteral("id"), id}});
        EXPECT_TRUE(
            processEventsUntil([&] { return item("profileDetailsList") != nullptr; }, 15000))
            << router().location().toStdString();
        auto* page = item("profileDetailsPage");
        return page ? page->findChild<ProfileDetailsPageModel*>() : nullptr;
    }
    ProfileDetailsNotifier& details(const QString& id) {
        return holders.notifier(profileDetailsNotifierProvider(id));
    }
    void clickSave() {
        auto* save = item("profileDetailsSave");
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return save->isEnabled(); }));
        const QPointF centre = save->mapToScene(QPointF(save->width() / 2, save->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void waitClosed() {
        ASSERT_TRUE(
            processEventsUntil([&] { return item("profileDetailsPage") == nullptr; }, 15000))
            << router().location().toStdString();
        EXPECT_TRUE(toasts.contains(QStringLiteral("Profile saved successfully")));
    }

    std::map<QString, QString> row(const QString& id) {
        const auto result = runTask(holders.read(dbProvider)->run([id](DbConnection& c) {
            return c.select(QStringLiteral("SELECT * FROM profile_entries WHERE id = ?"), {id});
        }));
        EXPECT_TRUE(result);
        std::map<QString, QString> columns;
        if (result && !result->empty()) {
            const auto& found = result->front();
            for (int i = 0; i < found.size(); ++i) {
                columns[found.columns().at(i)] =
                    found.at(i).isNull() ? QStringLiteral("NULL") : found.at(i).toString();
            }
        }
        return columns;
    }
    QString activeId() { return row0()["id"]; }
    std::map<QString, QString> row0() {
        const auto result = runTask(holders.read(dbProvider)->run([](DbConnection& c) {
            return c.select(QStringLiteral("SELECT id FROM profile_entries ORDER BY rowid DESC"));
        }));
        std::map<QString, QString> columns;
        if (result && !result->empty()) {
            columns[QStringLiteral("id")] = result->front().at(0).toString();
        }
        return columns;
    }
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What the core makes of `document`, parsed on its own.
    QByteArray coreParse(const QString& document) {
        QTemporaryDir scratch;
        const QString in = scratch.filePath(QStringLiteral("in.json"));
        const QString out = scratch.filePath(QStringLiteral("out.json"));
        QFile file(in);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document.toUtf8());
        file.close();
        const auto parsed =
            runTask(holders.read(tavrinCoreServiceProvider)->validateConfigByPath(out, in), 20000);
        EXPECT_TRUE(parsed) << parsed.error().toStdString();
        return readFile(out);
    }
    QStringList logLines() const {
        QStringList lines;
        for (const auto& record : printer->records) {
            lines << record.message;
        }
        return lines;
    }

    testing::FakePlatformRegistry platform;
    testing::FakeSystemAppearance appearance;
    testing::FakeAppLifecycle lifecycle;
    ProviderContainer holders{[this] {
        // As start-up does: the profile routes follow the stored profiles.
        auto overrides = RouterInputOverrides::all();
        overrides.push_back(platform.override());
        overrides.push_back(environmentProvider.overrideWithValue(Environment::prod));
        return overrides;
    }()};
    LoopbackHttpServer server{[](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply::ok(
            "vless://6e1c8a4f-93d2-4b7e-8c05-d2a9f61b3e70@a.example:443#A\n"
            "trojan://pw@b.example:443#B\n");
    }};
    std::shared_ptr<ProfileRepository> repository;
    QString configs;
    std::shared_ptr<testing::RecordingLogPrinter> printer =
        std::make_shared<testing::RecordingLogPrinter>();
    LoggerLevel previousThreshold_ = LoggerLevel::all;
    std::shared_ptr<LogPrinter> previousPrinter_;
    QMetaObject::Connection toastConnection_;
    QStringList toasts;
    std::unique_ptr<RootView> root;
    std::unique_ptr<QQuickView> view;
};

TEST_F(ProfileDetailsEndToEndTest,
       DISABLED_ANameChangeRewritesTheRowAndTheConfigurationAndClosesThePage) {
    const auto added =
        runTask(repository->upsertRemote(server.url("/sub.txt").toString())(), 20000);
    ASSERT_TRUE(added) << added.error().toString().toStdString();
    const QString id = activeId();
    ASSERT_FALSE(id.isEmpty());
    mount();

    auto* page = openDetails(id);
    ASSERT_NE(page, nullptr);
    const QString reduced = details(id).details()->configContent;
    EXPECT_TRUE(reduced.startsWith(QStringLiteral("{\"outbounds\": [")));
    EXPECT_FALSE(reduced.contains(QStringLiteral("\"route\"")));

    auto* name = item("customTextFormFieldInput");
    ASSERT_NE(name, nullptr);
    name->forceActiveFocus();
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    for (const char key : std::string("Renamed")) {
        QTest::keyClick(view.get(), key);
    }
    clickSave();
    waitClosed();

    const auto stored = row(id);
    EXPECT_EQ(stored.at("name"), QStringLiteral("Renamed"));
    EXPECT_TRUE(stored.at("user_override").contains(QStringLiteral("\"name\":\"Renamed\"")))
        << stored.at("user_override").toStdString();
    const QByteArray file = readFile(configs + "/" + id + ".json");
    EXPECT_EQ(file, coreParse(reduced));
    EXPECT_FALSE(file.contains("\"route\""));
    // The page's holder goes with it.
    EXPECT_TRUE(
        processEventsUntil([&] { return !holders.exists(profileDetailsNotifierProvider(id)); }));
}

// A profile without a user override keeps its name and gets none when only
// its document changes: a pasted profile named "VLESS" stays "VLESS".
TEST_F(ProfileDetailsEndToEndTest, DISABLED_AJsonOnlySaveKeepsThePastedName) {
    const auto added = runTask(
        repository->addLocal(
            QStringLiteral("vless://6e1c8a4f-93d2-4b7e-8c05-d2a9f61b3e70@a.example:443#VLESS"))(),
        20000);
    ASSERT_TRUE(added) << added.error().toString().toStdString();
    const QString id = activeId();
    const QString nameBefore = row(id).at("name");
    mount();

    auto* page = openDetails(id);
    ASSERT_NE(page, nullptr);
    auto* editor = page->editor();
    ASSERT_NE(editor, nullptr);
    editor->toggle(editor->rowOf(QStringLiteral("[config, outbounds, 0]")));
    const QString path = QStringLiteral("[config, outbounds, 0, tag]");
    const auto editTag = [&](const QString& tag) {
        const int tagRow = editor->rowOf(path);
        ASSERT_GE(tagRow, 0);
        editor->beginEdit(tagRow, false);
        editor->setEditText(tag);
        editor->commitEdit(path, false);
    };
    editTag(QStringLiteral("first-tag"));
    ASSERT_TRUE(processEventsUntil([&] { return page->canSave(); }));
    // "Save" right after another edit, before the editor reported it.
    editTag(QStringLiteral("edited-tag"));
    clickSave();
    waitClosed();

    EXPECT_TRUE(logLines().contains(
        QStringLiteral("Updaing profile content with \"userOverride\" == null")));
    const auto stored = row(id);
    EXPECT_EQ(stored.at("name"), nameBefore);
    EXPECT_EQ(nameBefore, QStringLiteral("VLESS"));
    EXPECT_EQ(stored.at("user_override"), QStringLiteral("NULL"));
    EXPECT_TRUE(readFile(configs + "/" + id + ".json").contains("edited-tag"));
}

}  // namespace
}  // namespace velqor
