#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/launcher/DesktopUrlLauncher.h"
#include "platform/share/FileManagerShareService.h"

namespace velqor::platform {
namespace {

TEST(DesktopUrlLauncher, CanLaunchByKindOfAddress) {
    QStringList asked;
    DesktopUrlLauncher launcher([&asked](const QString& scheme) {
        asked << scheme;
        return scheme == QLatin1String("tg") ? QStringLiteral("telegram.desktop") : QString();
    });
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("box.log"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_TRUE(launcher.canLaunch(QUrl(QStringLiteral("https://example.com"))));
    EXPECT_TRUE(launcher.canLaunch(QUrl(QStringLiteral("HTTP://example.com"))));
    EXPECT_TRUE(launcher.canLaunch(QUrl(QStringLiteral("mailto:a@example.com"))));
    EXPECT_TRUE(launcher.canLaunch(QUrl::fromLocalFile(existing)));
    EXPECT_FALSE(launcher.canLaunch(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing")))));
    EXPECT_TRUE(launcher.canLaunch(QUrl(QStringLiteral("tg://resolve?domain=x"))));
    EXPECT_FALSE(launcher.canLaunch(QUrl(QStringLiteral("nothing://x"))));
    EXPECT_FALSE(launcher.canLaunch(QUrl()));
    EXPECT_FALSE(launcher.canLaunch(QUrl(QStringLiteral("relative/path"))));
    EXPECT_EQ(asked, (QStringList{"tg", "nothing"}));
}

TEST(DesktopUrlLauncher, SchemeLookupRefusesMalformedSchemes) {
    EXPECT_TRUE(DesktopUrlLauncher::xdgSchemeHandler(QStringLiteral("a b;rm")).isEmpty());
    EXPECT_TRUE(DesktopUrlLauncher::xdgSchemeHandler(QString()).isEmpty());
}

TEST(FileManagerShareService, OffersOnlyExistingFiles) {
    FileManagerShareService share;
    QTemporaryDir dir;
    EXPECT_EQ(share.shareFiles({}).status, ShareStatus::unavailable);
    EXPECT_EQ(share.shareFiles({dir.filePath(QStringLiteral("missing.log"))}).status,
              ShareStatus::unavailable);
}

}  // namespace
}  // namespace velqor::platform
