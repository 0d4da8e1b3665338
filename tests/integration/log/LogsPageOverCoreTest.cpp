#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include "bootstrap/FeatureBindings.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/localization/Strings.h"
#include "core/localization/TranslationsProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/router/PageRegistry.h"
#include "core/state/Holders.h"
#include "features/profile/data/ProfilePathResolverProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "integration/CoreRecord.h"
#include "support/EventLoop.h"
#include "support/FakePlatformRegistry.h"
#include "support/MessageCapture.h"
#include "support/RunTask.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// The logs page in a window of its own, offscreen, over the core
// library on this run's core port (the test main gives each test process a
// free one): the records the core logs after the page opened show up as
// rows, newest at the bottom.

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

class LogsPageOverCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(records.isValid());
        coreRecord = records.filePath(QStringLiteral("core-calls.jsonl"));
        qputenv(testing::kCoreRecordVariable, coreRecord.toUtf8());
        runTask(holders.future(appDirectoriesProvider));
        ASSERT_TRUE(runTask(holders.future(preferencesStoreProvider)));
        ASSERT_TRUE(runTask(holders.future(configOptionRepositoryProvider)));
        ASSERT_TRUE(runTask(holders.future(translationsProvider)));
        // The page shows what the core sends at this level and above.
        runTask(holders.notifier(ConfigOptions::logLevel).update(LogLevel::info));
        runTask(holders.read(tavrinCoreServiceProvider)->init(), 20000);
    }

    void TearDown() override {
        view.reset();
        EXPECT_EQ(messages.warnings(), QStringList());
        qunsetenv(testing::kCoreRecordVariable);
    }

    void mount() {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        holders.exposeTo(*view->engine());
        view->engine()->rootContext()->setContextProperty(QStringLiteral("Strings"), &strings);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(480, 640);
        view->setSource(PageRegistry::pageUrl(QStringLiteral("LogsPage")));
        ASSERT_EQ(view->status(), QQuickView::Ready)
            << view->errors().value(0).toString().toStdString();
        view->show();
    }

    // How many log streams the core has opened so far.
    int coreLogListeners() const {
        QFile file(coreRecord);
        return file.open(QIODevice::ReadOnly)
                   ? static_cast<int>(file.readAll().count("\"LogListener\""))
                   : 0;
    }

    // Has the core check and store a profile; it logs "parsed profile <id>.json: …".
    void parseProfile(const QString& id) {
        auto service = holders.read(tavrinCoreServiceProvider);
        const auto paths = holders.read(profilePathResolverProvider);
        QDir().mkpath(paths.directory());
        const QString work = paths.directory() + QStringLiteral("/%1.tmp.json").arg(id);
        QFile file(work);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("trojan://pw@a.example:443#A\nvless://id@b.example:8443#B\n");
        file.close();
        const auto checked = runTask(service->validateConfigByPath(paths.file(id), work), 15000);
        ASSERT_TRUE(checked.has_value()) << checked.error().toStdString();
    }

    // The message labels of the rows shown, through the visual tree.
    static QList<QQuickItem*> messageLabels(QQuickItem* root) {
        QList<QQuickItem*> found;
        if (root == nullptr) {
            return found;
        }
        if (root->objectName() == QLatin1String("logMessage") && root->isVisible()) {
            found << root;
        }
        for (auto* child : root->childItems()) {
            found << messageLabels(child);
        }
        return found;
    }
    QQuickItem* item(const char* name) {
        return view->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    // The shown row whose message holds `text`, or nullptr.
    QQuickItem* row(const QString& text) {
        for (auto* label : messageLabels(item("logsList"))) {
            if (label->property("text").toString().contains(text)) {
                return label;
            }
        }
        return nullptr;
    }

    testing::MessageCapture messages;
    QTemporaryDir records;
    QString coreRecord;
    testing::FakePlatformRegistry platform;
    // Start-up's bindings: the core takes its log level from the core option.
    ProviderContainer holders{[this] {
        std::vector<Override> all = featureBindings();
        all.push_back(platform.override());
        return all;
    }()};
    Strings strings;
    std::unique_ptr<QQuickView> view;
};

TEST_F(LogsPageOverCoreTest, ShowsTheCoresRecordsNewestAtTheBottom) {
    mount();
    // The core's log call is open (the set-up's: the page shares it, as a
    // second call would bring every record twice).
    ASSERT_TRUE(processEventsUntil([&] { return coreLogListeners() >= 1; }, 15000));
    ASSERT_TRUE(processEventsUntil([&] { return item("logsLoading") != nullptr; }, 15000));

    parseProfile(QStringLiteral("first"));
    parseProfile(QStringLiteral("second"));
    QQuickItem* older = nullptr;
    QQuickItem* newer = nullptr;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            older = row(QStringLiteral("first.json: 2 outbounds"));
            newer = row(QStringLiteral("second.json: 2 outbounds"));
            return older != nullptr && newer != nullptr;
        },
        15000));
    EXPECT_FALSE(item("logsLoading")->isVisible());
    EXPECT_GT(newer->mapToScene({0, 0}).y(), older->mapToScene({0, 0}).y());
}

}  // namespace
}  // namespace velqor
