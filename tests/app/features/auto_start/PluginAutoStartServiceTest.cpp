/*
 * Exercises PluginAutoStartService directly against a fake host channel, without a notifier or a
 * container. Each operation returns either a status or an error, and the host records the method
 * calls it receives. The order of those calls shows the working of a switch: query the state,
 * change it if it differs, then query again and report that answer.
 */
#include <gtest/gtest.h>

#include "features/auto_start/data/PluginAutoStartService.h"
#include "platform/channel/InProcessMessenger.h"
#include "platform/host/HostContext.h"
#include "support/FakeLaunchAtStartupHost.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::runTask;

using FakeHostChannel = velqor::testing::FakeLaunchAtStartupHost;

TEST(PluginAutoStartService, SwitchesOnlyWhenTheStateDiffersAndReadsBack) {
    // The service gets a pointer to the host's messenger, so the host is declared first and
    // outlives it.
    FakeHostChannel host;
    PluginAutoStartService service(&host.messenger, "Velqor", "/opt/velqor/velqor");

    auto status = runTask(service.enable());
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->enabled);
    // The status returned comes from the third call, the read-back, and not from the assumption
    // that the set call worked.
    EXPECT_EQ(host.calls, QStringList({"launchAtStartupIsEnabled", "launchAtStartupSetEnabled true",
                                       "launchAtStartupIsEnabled"}));

    host.calls.clear();
    status = runTask(service.enable());
    EXPECT_TRUE(status->enabled);
    // The state already matches, so the set call is left out but the closing read is still made.
    EXPECT_EQ(host.calls, QStringList({"launchAtStartupIsEnabled", "launchAtStartupIsEnabled"}));

    host.calls.clear();
    status = runTask(service.disable());
    EXPECT_FALSE(status->enabled);
    EXPECT_EQ(host.calls,
              QStringList({"launchAtStartupIsEnabled", "launchAtStartupSetEnabled false",
                           "launchAtStartupIsEnabled"}));

    host.calls.clear();
    status = runTask(service.disable());
    EXPECT_FALSE(status->enabled);
    EXPECT_EQ(host.calls, QStringList({"launchAtStartupIsEnabled", "launchAtStartupIsEnabled"}));
    EXPECT_TRUE(status->blockers.empty());
    EXPECT_TRUE(status->diagnostics.isEmpty());
}

TEST(PluginAutoStartService, ASilentlyRefusedChangeReadsBackTheSystemState) {
    FakeHostChannel host;
    // The host ignores set calls without reporting an error, so enable() still returns a status,
    // one that says false.
    host.refuseChanges = true;
    PluginAutoStartService service(&host.messenger, "Velqor", "/opt/velqor/velqor");
    const auto status = runTask(service.enable());
    ASSERT_TRUE(status.has_value());
    EXPECT_FALSE(status->enabled);
}

TEST(PluginAutoStartService, AnswersOtherThanABooleanFailTheRead) {
    FakeHostChannel host;
    PluginAutoStartService service(&host.messenger, "Velqor", "/opt/velqor/velqor");
    // First a null answer, then one of the wrong type: the text "yes" is not converted to true.
    host.isEnabledAnswer = platform::EncodableValue();
    auto status = runTask(service.read());
    ASSERT_FALSE(status.has_value());
    EXPECT_TRUE(status.error().text.contains("no answer"));

    host.isEnabledAnswer = platform::EncodableValue("yes");
    EXPECT_FALSE(runTask(service.read()).has_value());
    // A failed read stops a switch before anything is changed.
    host.calls.clear();
    EXPECT_FALSE(runTask(service.enable()).has_value());
    // The single query shows that enable() gives up at the first failed read, with no set call
    // sent on a guess.
    EXPECT_EQ(host.calls, QStringList({"launchAtStartupIsEnabled"}));
}

TEST(PluginAutoStartService, AChannelWithoutAHandlerFails) {
    // Nothing is registered on this messenger, so the call finds no receiver. The error text has
    // to carry the method name, which tells the reader of a log which call failed.
    platform::InProcessMessenger messenger;
    PluginAutoStartService service(&messenger, "Velqor", "/opt/velqor/velqor");
    const auto status = runTask(service.read());
    ASSERT_FALSE(status.has_value());
    EXPECT_TRUE(status.error().text.contains("launchAtStartupIsEnabled"));
}

TEST(AutoStartStatus, TextForms) {
    // A default status is disabled, with both collections empty. Blockers print in braces and
    // diagnostics in square brackets, also when there is nothing in them.
    AutoStartStatus status;
    EXPECT_EQ(status.toString(), "AutoStartStatus(enabled: false, blockers: {}, diagnostics: [])");
    status.enabled = true;
    status.blockers.insert(AutoStartBlocker::msixStartupTask);
    status.diagnostics << "a"
                       << "b";
    EXPECT_EQ(status.blockersText(), "{AutoStartBlocker.msixStartupTask}");
    EXPECT_EQ(status.diagnosticsText(), "[a, b]");
}
