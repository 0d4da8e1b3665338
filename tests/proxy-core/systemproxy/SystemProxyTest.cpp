/*
 * Tests, against an in-memory desktop and a temporary directory, that a system proxy setting
 * pointed at a local port is later put back as the user had it. Engaging keeps the replaced values
 * in a backup file; releasing, recovering or destroying the instance undoes the change. Desktop,
 * directory and log lines belong to the fixture, so a second proxy made in a test acts like the
 * next run on the same machine. A killed run is played by copying the backup and the desktop
 * values, releasing, and then restoring both.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/FakeDesktopProxySetting.h"
#include "systemproxy/SystemProxy.h"

namespace velqor::proxycore {
namespace {

using testing::FakeDesktopProxySetting;

struct LogLine {
    tvcore::LogLevel level;
    std::string message;
};

// A desktop with GNOME's proxy keys at values a user might have chosen.
std::shared_ptr<FakeDesktopProxySetting> userDesktop() {
    // Values use the text form of gsettings: strings carry their own single quotes and numbers are
    // bare. They differ from what engage writes, so a restored key can be told from one left
    // behind.
    auto desktop = std::make_shared<FakeDesktopProxySetting>();
    desktop->values = {
        {{"org.gnome.system.proxy", "mode"}, "'auto'"},
        {{"org.gnome.system.proxy.http", "host"}, "'proxy.example'"},
        {{"org.gnome.system.proxy.http", "port"}, "3128"},
        {{"org.gnome.system.proxy.https", "host"}, "''"},
        {{"org.gnome.system.proxy.https", "port"}, "0"},
        {{"org.gnome.system.proxy.socks", "host"}, "''"},
        {{"org.gnome.system.proxy.socks", "port"}, "0"},
        {{"org.gnome.system.proxy", "autoconfig-url"}, "'http://wpad.example/wpad.dat'"},
    };
    return desktop;
}

class SystemProxyTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Proxies made here share desktop_ and the directory, so one can find the backup another has
    // left.
    std::unique_ptr<SystemProxy> make() {
        auto proxy = std::make_unique<SystemProxy>(desktop_);
        proxy->setWorkingDir(dir_.path().toStdString());
        return proxy;
    }
    SystemProxy::Log log() {
        // The callback captures the fixture by pointer, so a proxy must not log through it after
        // the test has ended.
        return [this](tvcore::LogLevel level, const std::string& message) {
            lines_.push_back({level, message});
        };
    }
    std::size_t warnings() const {
        return static_cast<std::size_t>(
            std::count_if(lines_.begin(), lines_.end(),
                          [](const auto& l) { return l.level == tvcore::WARNING; }));
    }
    std::string backupPath() const { return dir_.filePath("system-proxy.json").toStdString(); }
    // `port` is compared as gsettings text, so it is passed as a bare number such as "12401",
    // while hosts need their inner quotes.
    bool pointsAt(const std::string& port) const {
        return desktop_->value("org.gnome.system.proxy", "mode") == "'manual'" &&
               desktop_->value("org.gnome.system.proxy.http", "host") == "'127.0.0.1'" &&
               desktop_->value("org.gnome.system.proxy.http", "port") == port &&
               desktop_->value("org.gnome.system.proxy.https", "host") == "'127.0.0.1'" &&
               desktop_->value("org.gnome.system.proxy.https", "port") == port &&
               desktop_->value("org.gnome.system.proxy.socks", "host") == "'127.0.0.1'" &&
               desktop_->value("org.gnome.system.proxy.socks", "port") == port;
    }

    QTemporaryDir dir_;
    std::shared_ptr<FakeDesktopProxySetting> desktop_ = userDesktop();
    std::vector<LogLine> lines_;
};

TEST_F(SystemProxyTest,
       EngagePointsEveryProtocolAtTheLoopbackPortAndReleasePutsTheUserSettingBack) {
    // A copy of the entire map, so the comparison after release also catches keys that were added
    // or lost.
    const auto before = desktop_->values;
    auto proxy = make();
    proxy->engage(12401, log());
    EXPECT_TRUE(proxy->engaged());
    EXPECT_TRUE(pointsAt("12401"));
    // Keys it has no business with stay as they were.
    EXPECT_EQ(desktop_->value("org.gnome.system.proxy", "autoconfig-url"),
              "'http://wpad.example/wpad.dat'");

    // What it replaced is on disk, for the owner alone, before the process ends.
    ASSERT_TRUE(std::filesystem::exists(backupPath()));
    // Masking with all permission bits makes this an exact match: a group or other bit would fail
    // it just as a missing owner bit would.
    EXPECT_EQ(std::filesystem::status(backupPath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ifstream in(backupPath());
    const auto kept = nlohmann::json::parse(in);
    EXPECT_EQ(kept["port"], 12401);
    // Searches the dumped text, so the test does not depend on where in the JSON the old values
    // are stored.
    EXPECT_NE(kept.dump().find("'proxy.example'"), std::string::npos);

    proxy->release(log());
    EXPECT_FALSE(proxy->engaged());
    EXPECT_EQ(desktop_->values, before);
    EXPECT_FALSE(std::filesystem::exists(backupPath()));
    EXPECT_EQ(warnings(), 0u);
}

TEST_F(SystemProxyTest, AKeyTheUserChangedWhileEngagedIsLeftAsTheUserSetIt) {
    auto proxy = make();
    proxy->engage(12401, log());
    // The user changes two of the seven keys. The socks port stays at 1080 while the socks host
    // still goes back, which shows that the decision is made per key and not per protocol.
    desktop_->values[{"org.gnome.system.proxy", "mode"}] = "'none'";
    desktop_->values[{"org.gnome.system.proxy.socks", "port"}] = "1080";
    proxy->release(log());
    EXPECT_EQ(desktop_->value("org.gnome.system.proxy", "mode"), "'none'");
    EXPECT_EQ(desktop_->value("org.gnome.system.proxy.socks", "port"), "1080");
    // The rest still held what was set here and goes back.
    EXPECT_EQ(desktop_->value("org.gnome.system.proxy.http", "host"), "'proxy.example'");
    EXPECT_EQ(desktop_->value("org.gnome.system.proxy.http", "port"), "3128");
    EXPECT_EQ(desktop_->value("org.gnome.system.proxy.socks", "host"), "''");
}

TEST_F(SystemProxyTest, ARunThatEndedEngagedIsUndoneByTheNextRecover) {
    const auto before = desktop_->values;
    // The first run ends without releasing (a kill): nothing but its file
    // and the desktop's state is left.
    auto first = make();
    first->engage(12401, log());
    const auto leftBehind = desktop_->values;
    // Release deletes the backup, so it has to be copied first. The release also leaves `first`
    // disengaged, so its destructor has nothing to undo when the test ends.
    std::filesystem::copy_file(backupPath(), backupPath() + ".kept");
    first->release({});
    desktop_->values = leftBehind;
    std::filesystem::rename(backupPath() + ".kept", backupPath());

    auto second = make();
    second->recover(log());
    EXPECT_EQ(desktop_->values, before);
    EXPECT_FALSE(std::filesystem::exists(backupPath()));
}

TEST_F(SystemProxyTest, AStartAfterACrashKeepsTheUserSettingNotTheDeadRunOne) {
    const auto before = desktop_->values;
    {
        auto first = make();
        first->engage(12401, log());
        std::filesystem::copy_file(backupPath(), backupPath() + ".kept");
        const auto leftBehind = desktop_->values;
        first->release({});
        // Must follow the release, which has just put the user's values back; this returns the
        // desktop to port 12401. The rename waits until `first` is destroyed, so its destructor
        // cannot touch the backup.
        desktop_->values = leftBehind;
    }
    std::filesystem::rename(backupPath() + ".kept", backupPath());

    auto second = make();
    second->engage(12500, log());
    EXPECT_TRUE(pointsAt("12500"));
    second->release(log());
    EXPECT_EQ(desktop_->values, before);
}

TEST_F(SystemProxyTest, RecoverLeavesTheSettingOfARunningEngagementAlone) {
    auto proxy = make();
    proxy->engage(12401, log());
    proxy->recover(log());
    EXPECT_TRUE(pointsAt("12401"));
    EXPECT_TRUE(std::filesystem::exists(backupPath()));
}

TEST_F(SystemProxyTest, WithoutADesktopSettingOneWarningAndNothingChanges) {
    struct Case {
        const char* name;
        // Alters a fresh desktop before the proxy sees it; the last case leaves it alone and
        // withholds the directory, so there is no place for a backup.
        std::function<void(FakeDesktopProxySetting&)> desktop;
        bool workingDir;
    };
    const std::vector<Case> cases = {
        {"no gsettings", [](auto& d) { d.readError = "gsettings: No such file or directory"; },
         true},
        {"no schema", [](auto& d) { d.values.clear(); }, true},
        {"no working directory", [](auto&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop_ = userDesktop();
        c.desktop(*desktop_);
        const auto before = desktop_->values;
        lines_.clear();
        // Built directly because make() always sets the working directory.
        SystemProxy proxy(desktop_);
        if (c.workingDir) {
            proxy.setWorkingDir(dir_.path().toStdString());
        }
        proxy.engage(12401, log());
        EXPECT_FALSE(proxy.engaged());
        EXPECT_EQ(desktop_->writes, 0);
        EXPECT_EQ(desktop_->values, before);
        ASSERT_EQ(lines_.size(), 1u);
        EXPECT_EQ(lines_[0].level, tvcore::WARNING);
        EXPECT_NE(lines_[0].message.find("12401"), std::string::npos) << lines_[0].message;
        EXPECT_FALSE(std::filesystem::exists(backupPath()));
        proxy.release(log());
        // Still one line: releasing after a failed engage adds no message.
        EXPECT_EQ(lines_.size(), 1u);
    }
}

TEST_F(SystemProxyTest, AWriteRefusedHalfwayPutsBackWhatWasWritten) {
    const auto before = desktop_->values;
    // Writes stay refused after this point until the reset below, so engage cannot undo its own
    // first writes. The backup has to survive for recover to finish the job.
    desktop_->failWritesAfter = 3;
    auto proxy = make();
    proxy->engage(12401, log());
    EXPECT_FALSE(proxy->engaged());
    ASSERT_FALSE(lines_.empty());
    EXPECT_NE(lines_.back().message.find("system proxy not set (refused)"), std::string::npos);
    desktop_->failWritesAfter.reset();
    // What went through is undone once the desktop takes writes again.
    proxy->recover(log());
    EXPECT_EQ(desktop_->values, before);
    EXPECT_FALSE(std::filesystem::exists(backupPath()));
}

TEST_F(SystemProxyTest, ARefusedWriteIsPutBackAtOnce) {
    const auto before = desktop_->values;
    // Here one write is refused and later ones pass, so engage can roll back by itself and remove
    // the backup.
    desktop_->refuseOneWriteAfter = 3;
    auto proxy = make();
    proxy->engage(12401, log());
    EXPECT_FALSE(proxy->engaged());
    // Right away, with no recovery pass: nothing half-set stays behind.
    EXPECT_EQ(desktop_->values, before);
    EXPECT_FALSE(std::filesystem::exists(backupPath()));
}

TEST_F(SystemProxyTest, AnUnreadableBackupIsDroppedWithAWarning) {
    {
        std::ofstream out(backupPath());
        // JSON cut off after the key, so parsing fails. Engage goes on with the values now on the
        // desktop as the user's, which is why 'auto' returns at the end.
        out << "{\"port\": ";
    }
    auto proxy = make();
    proxy->engage(12401, log());
    EXPECT_TRUE(proxy->engaged());
    EXPECT_EQ(warnings(), 1u);
    proxy->release(log());
    EXPECT_EQ(desktop_->value("org.gnome.system.proxy", "mode"), "'auto'");
}

TEST_F(SystemProxyTest, DestroyingAnEngagedInstancePutsTheSettingBack) {
    const auto before = desktop_->values;
    // The temporary pointer dies at the end of this statement, so the destructor has run before
    // the next line compares.
    make()->engage(12401, log());
    EXPECT_EQ(desktop_->values, before);
}

}  // namespace
}  // namespace velqor::proxycore
