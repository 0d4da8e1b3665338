#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/app_info/AppInfo.h"
#include "core/app_info/AppInfoEntity.h"
#include "core/app_info/Release.h"

namespace velqor {
namespace {

AppInfoEntity sample(Environment environment) {
    return AppInfoEntity{
        .name = QStringLiteral("Velqor"),
        .version = QStringLiteral("2.1.0"),
        .buildNumber = QStringLiteral("42"),
        .release = Release::general,
        .operatingSystem = QStringLiteral("linux"),
        .operatingSystemVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
        .environment = environment,
    };
}

TEST(AppInfoEntity, PresentVersionAddsTheEnvironmentOutsideProd) {
    EXPECT_EQ(sample(Environment::prod).presentVersion(), QStringLiteral("2.1.0"));
    EXPECT_EQ(sample(Environment::dev).presentVersion(), QStringLiteral("2.1.0 dev"));
}

TEST(AppInfoEntity, BannerHasThreeLines) {
    EXPECT_EQ(sample(Environment::prod).format(),
              QStringLiteral("Velqor v2.1.0 (42) [prod]\n"
                             "general release\n"
                             "linux [Debian GNU/Linux 12 (bookworm)]"));
    auto play = sample(Environment::dev);
    play.release = Release::googlePlay;
    EXPECT_EQ(play.format().split(QLatin1Char('\n')).value(1),
              QStringLiteral("googlePlay release"));
}

TEST(AppInfoEntity, UserAgentAndTextForm) {
    EXPECT_EQ(sample(Environment::prod).userAgent(),
              QStringLiteral("Velqor/2.1.0 (linux) like ClashMeta v2ray sing-box"));
    EXPECT_EQ(sample(Environment::dev).toString(),
              QStringLiteral("AppInfoEntity(name: Velqor, version: 2.1.0, buildNumber: 42, "
                             "release: Release.general, operatingSystem: linux, "
                             "operatingSystemVersion: Debian GNU/Linux 12 (bookworm), "
                             "environment: Environment.dev)"));
    EXPECT_EQ(sample(Environment::prod), sample(Environment::prod));
    EXPECT_NE(sample(Environment::prod), sample(Environment::dev));
}

TEST(Release, FirstReleaseWhoseKeyMatchesTheSettingElseGeneral) {
    const struct {
        const char* setting;
        Release release;
    } cases[] = {
        {"", Release::general},
        {"general", Release::general},
        {"google-play", Release::googlePlay},
        {"googlePlay", Release::general},
        {"beta", Release::general},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(releaseFromSetting(QString::fromLatin1(c.setting)), c.release) << c.setting;
    }
}

TEST(AppInfo, LoadsTheBuildsInformationForLinux) {
    const auto info = AppInfo::load(Environment::dev);
    EXPECT_EQ(info.name, QStringLiteral("Velqor"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(info.version).hasMatch())
        << info.version.toStdString();
    EXPECT_FALSE(info.buildNumber.isEmpty());
    EXPECT_EQ(info.release, Release::general);  // the build's release setting is empty
    EXPECT_EQ(info.operatingSystem, QStringLiteral("linux"));
    EXPECT_FALSE(info.operatingSystemVersion.isEmpty());
    EXPECT_EQ(info.environment, Environment::dev);
    EXPECT_TRUE(info.userAgent().startsWith(QStringLiteral("Velqor/") + info.version +
                                            QStringLiteral(" (linux) ")));
}

}  // namespace
}  // namespace velqor
