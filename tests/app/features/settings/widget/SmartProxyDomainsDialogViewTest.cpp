#include <gtest/gtest.h>

#include <QQuickItem>
#include <memory>

#include "core/async/FireAndForget.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/settings/widget/SmartProxyDomainsDialogModel.h"
#include "support/EventLoop.h"
#include "support/RootViewOverFakes.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

// The smart-domain editor over the root view; fails on any QML warning.
class SmartProxyDomainsDialogViewTest : public ::testing::Test,
                                        protected testing::RootViewOverFakes {
  protected:
    void SetUp() override {
        publishPlatformFakes();
        storeSignIn(QStringLiteral("T1"), std::nullopt);
        ASSERT_TRUE(testing::runTask(holders.future(preferencesStoreProvider)));
    }
    void TearDown() override { unmountRoot(); }

    ProviderContainer holders{rootOverrides({})};
};

// The field is outlined all round (not underlined): a thin outline in the
// theme's outline colour, thicker in the primary colour while it has the
// keyboard focus, as it has on opening.
TEST_F(SmartProxyDomainsDialogViewTest, TheFieldIsOutlined) {
    showRoot(holders, QSize(868, 668), QStringLiteral("homePage"), AppThemeMode::light,
             AppLocale::en);
    ASSERT_FALSE(HasFatalFailure());
    // Keyboard focus exists in the active window only.
    view->requestActivate();
    ASSERT_TRUE(testing::processEventsUntil([&] { return view->isActive(); }, appearLimitMs));
    fireAndForget(holders.notifier(dialogNotifierProvider)
                      .show(std::make_shared<SmartProxyDomainsDialogModel>(
                          QStringList{QStringLiteral("news.com"), QStringLiteral("bank.ir")})),
                  "test");
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(QStringLiteral("domainsField")); },
                                            appearLimitMs));
    settle();
    auto* field = find(QStringLiteral("domainsField"));
    auto* outline = find(QStringLiteral("domainsFieldOutline"));
    ASSERT_TRUE(field && outline);
    EXPECT_EQ(field->property("background").value<QQuickItem*>(), nullptr)
        << "no underline of the style's own";
    const ColorScheme colors = root->theme()->colors();
    auto border = [&](const char* name) {
        return outline->property("border").value<QObject*>()->property(name);
    };
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(border("width").toInt(), 2);
    EXPECT_EQ(border("color").value<QColor>(), colors.primary);
    // The outline surrounds the text.
    const QRectF box = outline->mapRectToScene(QRectF(0, 0, outline->width(), outline->height()));
    const QRectF text = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
    EXPECT_TRUE(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(text.adjusted(12, 12, -12, -12)));
    render(QStringLiteral("dialog-smart-domains.png"));

    field->setFocus(false);
    EXPECT_TRUE(testing::processEventsUntil([&] { return border("width").toInt() == 1; }));
    EXPECT_EQ(border("color").value<QColor>(), colors.outline);
    key(Qt::Key_Escape);
}

}  // namespace
}  // namespace velqor
