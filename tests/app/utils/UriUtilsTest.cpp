#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include "support/EventLoop.h"
#include "support/FakeShareService.h"
#include "support/FakeUrlLauncher.h"
#include "support/ScopedLogRecorder.h"
#include "utils/UriUtils.h"

namespace velqor {
namespace {

using testing::FakeShareService;
using testing::FakeUrlLauncher;

enum class Op { launch, share, shareOrLaunch };

QCoro::Task<> run(const UriUtils* utils, Op op, QUrl uri, std::optional<bool>* out) {
    switch (op) {
        case Op::launch:
            *out = co_await utils->tryLaunch(uri);
            break;
        case Op::share:
            *out = co_await utils->tryShareFile(uri);
            break;
        case Op::shareOrLaunch:
            *out = co_await utils->tryShareOrLaunchFile(uri);
            break;
    }
}

bool await(const UriUtils& utils, Op op, const QUrl& uri) {
    std::optional<bool> out;
    auto task = run(&utils, op, uri, &out);
    EXPECT_TRUE(velqor::testing::processEventsUntil([&] { return out.has_value(); }));
    return out.value_or(false);
}

TEST(UriUtils, LaunchOpensOnlyWhatThePlatformCanOpen) {
    auto launcher = std::make_shared<FakeUrlLauncher>();
    UriUtils utils(launcher, nullptr);
    const QUrl page(QStringLiteral("https://example.com/about"));

    EXPECT_TRUE(await(utils, Op::launch, page));
    ASSERT_EQ(launcher->launched.size(), 1);
    EXPECT_EQ(launcher->launched.first(), page);

    launcher->launchAnswer = false;
    EXPECT_FALSE(await(utils, Op::launch, page));

    launcher->canLaunchAnswer = false;
    launcher->launched.clear();
    EXPECT_FALSE(await(utils, Op::launch, page));
    EXPECT_TRUE(launcher->launched.isEmpty());

    launcher->throwOnCanLaunch = true;
    EXPECT_FALSE(await(utils, Op::launch, page));

    UriUtils withoutLauncher(nullptr, nullptr);
    EXPECT_FALSE(await(withoutLauncher, Op::launch, page));
}

// Each way a launch can end is logged by its own line.
TEST(UriUtils, LaunchOutcomesAreLogged) {
    const QUrl page(QStringLiteral("https://example.com/terms"));
    struct Case {
        const char* name;
        bool canLaunch;
        bool throws;
        QString line;  // empty: no warning
    };
    const std::vector<Case> cases = {
        {"opened", true, false, QString()},
        {"nothing can open it", false, false, "can't launch [https://example.com/terms]"},
        {"the platform fails", true, true, "error launching [https://example.com/terms]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto launcher = std::make_shared<FakeUrlLauncher>();
        launcher->canLaunchAnswer = c.canLaunch;
        launcher->throwOnCanLaunch = c.throws;
        UriUtils utils(launcher, nullptr);
        testing::ScopedLogRecorder log;
        await(utils, Op::launch, page);
        QStringList warnings;
        for (const auto& record : log.records()) {
            if (record.level == LoggerLevel::warning) {
                warnings << record.message;
            }
        }
        EXPECT_EQ(warnings, c.line.isEmpty() ? QStringList() : QStringList{c.line});
        const auto lines = log.messages("UriUtils");
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), "launching [https://example.com/terms]");
    }
}

TEST(UriUtils, ShareOffersTheFileAndReportsSuccessOnly) {
    auto share = std::make_shared<FakeShareService>();
    UriUtils utils(nullptr, share);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app log.txt"));
    const QUrl file = QUrl::fromLocalFile(path);

    for (const Op op : {Op::share, Op::shareOrLaunch}) {
        share->offers.clear();
        share->answer = {platform::ShareStatus::success, QStringLiteral("success")};
        EXPECT_TRUE(await(utils, op, file));
        ASSERT_EQ(share->offers.size(), 1);
        EXPECT_EQ(share->offers.first(), QStringList{path});

        share->answer = {platform::ShareStatus::dismissed, QStringLiteral("dismissed")};
        EXPECT_FALSE(await(utils, op, file));
        share->answer = {platform::ShareStatus::unavailable, QStringLiteral("unavailable")};
        EXPECT_FALSE(await(utils, op, file));
    }

    share->throwOnShare = true;
    EXPECT_FALSE(await(utils, Op::share, file));

    UriUtils withoutShare(nullptr, nullptr);
    EXPECT_FALSE(await(withoutShare, Op::share, file));
}

}  // namespace
}  // namespace velqor
