#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/app_info/AppInfoProvider.h"
#include "core/app_info/EnvironmentProvider.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/state/Holders.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/profile/notifier/UpdateProfileNotifierProvider.h"
#include "support/ConnectionOverCore.h"
#include "support/EventLoop.h"
#include "support/FakeDialogNotifier.h"
#include "support/FakePlatformRegistry.h"
#include "support/LoopbackHttpServer.h"
#include "support/RunTask.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// Refreshing a subscription through its update holder, end to end: the real
// parser downloading from a loopback server, the core library on
// this run's core port checking the profile and running the connection, the
// real storage and holders. One process per test (the core library stays
// loaded until the process ends).

namespace velqor {
namespace {

using testing::LoopbackHttpServer;
using testing::processEventsUntil;
using testing::runTask;

class ProfileUpdateOverCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(testing::ConnectionOverCore::prepare(holders));
        runTask(holders.future(appInfoProvider));
        runTask(holders.read(tavrinCoreServiceProvider)->init());
        repository = runTask(holders.future(profileRepositoryProvider));
    }

    void TearDown() override { keep.clear(); }

    std::vector<Override> overrides() {
        return {
            platform.override(),
            environmentProvider.overrideWithValue(Environment::prod),
            overCore.noHelper(),
            dialogNotifierProvider.overrideWith(
                [] { return std::make_unique<testing::FakeDialogNotifier>(); }),
        };
    }

    // Adds the subscription and answers its profile once it is the active one.
    RemoteProfileEntity addActive(const QString& url) {
        const auto done = runTask(repository->upsertRemote(url)(), 20000);
        EXPECT_TRUE(done) << done.error().toString().toStdString();
        keep.push_back(holders.subscribe(activeProfileProvider));
        EXPECT_TRUE(processEventsUntil([&] {
            const auto active = holders.read(activeProfileProvider).value();
            return active && *active && (*active)->remote() && (*active)->remote()->url == url;
        }));
        const auto active = holders.read(activeProfileProvider).value();
        return active && *active && (*active)->remote() ? *(*active)->remote()
                                                        : RemoteProfileEntity{};
    }

    bool connect() {
        testing::ConnectionOverCore::watch(holders, keep);
        return testing::ConnectionOverCore::toggleToConnected(holders);
    }
    std::vector<nlohmann::json> calls(std::size_t from = 0) const { return overCore.calls(from); }

    testing::FakePlatformRegistry platform;
    testing::ConnectionOverCore overCore;
    ProviderContainer holders{overrides()};
    // Every download after the first also asks for TLS fragments.
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request&) {
        auto reply = LoopbackHttpServer::Reply::ok(
                         "vless://id@a.example:443#A\ntrojan://pw@b.example:443#B\n")
                         .after(replyDelay);
        if (server.requests.size() > 1) {
            reply = reply.withHeader("enable-fragment", "true");
        }
        return reply;
    }};
    std::chrono::milliseconds replyDelay{0};
    std::shared_ptr<ProfileRepository> repository;
    std::vector<Subscription> keep;
};

// The refreshed override reaches the core: the options applied right before
// the in-place restart carry the fragment setting the second download added.
TEST_F(ProfileUpdateOverCoreTest, UpdatingTheActiveProfileWhileConnectedRestartsWithItsNewOptions) {
    const auto profile = addActive(server.url("/sub.txt").toString());
    ASSERT_FALSE(profile.id.isEmpty());
    ASSERT_TRUE(connect());
    const auto before = calls().size();

    auto sub = holders.subscribe(updateProfileNotifierProvider(profile.id));
    runTask(holders.notifier(updateProfileNotifierProvider(profile.id)).updateProfile(profile),
            20000);
    ASSERT_TRUE(holders.read(updateProfileNotifierProvider(profile.id)).isData());
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const auto recorded = calls(before);
            return !recorded.empty() && recorded.back()["call"] == "Restart";
        },
        15000));
    const auto cycle = calls(before);
    ASSERT_GE(cycle.size(), 2u);
    for (const auto& call : cycle) {
        EXPECT_NE(call["call"], "Stop") << "restarted in place";
    }
    const auto& applied = cycle[cycle.size() - 2];
    ASSERT_EQ(applied["call"], "ChangeTavrinSettings");
    const auto options =
        nlohmann::json::parse(applied["request"]["tavrinSettingsJson"].get<std::string>());
    EXPECT_TRUE(options.contains("warp"));
    EXPECT_EQ(options["tls-tricks"]["enable-fragment"], true) << options.dump();
    const auto restart = cycle.back()["request"];
    const QString file = holders.read(appDirectoriesProvider).value()->workingDir +
                         QStringLiteral("/configs/") + profile.id + QStringLiteral(".json");
    EXPECT_EQ(restart["configPath"].get<std::string>(), file.toStdString());
}

// A second update while the first still downloads is ignored: the server
// sees one refresh.
TEST_F(ProfileUpdateOverCoreTest, TwoQuickUpdatesOfOneProfileMakeOneRequest) {
    const auto profile = addActive(server.url("/sub").toString());
    ASSERT_FALSE(profile.id.isEmpty());
    const auto before = server.requests.size();
    replyDelay = std::chrono::milliseconds(300);

    auto sub = holders.subscribe(updateProfileNotifierProvider(profile.id));
    auto& update = holders.notifier(updateProfileNotifierProvider(profile.id));
    auto first = update.updateProfile(profile);
    auto second = update.updateProfile(profile);
    runTask(std::move(second), 20000);
    runTask(std::move(first), 20000);
    EXPECT_TRUE(holders.read(updateProfileNotifierProvider(profile.id)).isData());
    EXPECT_EQ(server.requests.size() - before, 1);
}

}  // namespace
}  // namespace velqor
