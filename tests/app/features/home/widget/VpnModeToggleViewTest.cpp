#include <gtest/gtest.h>

#include <QQuickItem>

#include "core/localization/AppLocale.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "support/RootViewOverFakes.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

// The Normal / Smart toggle on the home page in one language per test, over
// fakes; fails on any QML warning.
class VpnModeToggleViewTest : public ::testing::TestWithParam<AppLocale>,
                              protected testing::RootViewOverFakes {
  protected:
    void SetUp() override {
        publishPlatformFakes();
        storeSignIn(QStringLiteral("T1"), std::nullopt);
        ASSERT_TRUE(testing::runTask(holders.future(preferencesStoreProvider)));
    }
    void TearDown() override { unmountRoot(); }

    qreal centreX(const char* name) {
        auto* item = find(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item ? item->mapToScene(QPointF(item->width() / 2, 0)).x() : -1;
    }

    ProviderContainer holders{rootOverrides({})};
};

// Reading order, start to end: Normal, Smart, then the "?" button; right to
// left the whole row is mirrored.
TEST_P(VpnModeToggleViewTest, TheWholeRowFollowsTheTextDirection) {
    showRoot(holders, QSize(868, 668), QStringLiteral("homePage"), AppThemeMode::light, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const qreal normal = centreX("vpnMode:Normal");
    const qreal smart = centreX("vpnMode:Smart");
    const qreal info = centreX("modeInfoButton");
    if (GetParam().isRightToLeft()) {
        EXPECT_GT(normal, smart);
        EXPECT_GT(smart, info);
    } else {
        EXPECT_LT(normal, smart);
        EXPECT_LT(smart, info);
    }
    render(QStringLiteral("home-mode-toggle-%1.png").arg(GetParam().name()));
}

INSTANTIATE_TEST_SUITE_P(Locales, VpnModeToggleViewTest,
                         ::testing::Values(AppLocale::en, AppLocale::fa, AppLocale::ar),
                         [](const ::testing::TestParamInfo<AppLocale>& info) {
                             return info.param.name().toStdString();
                         });

}  // namespace
}  // namespace velqor
