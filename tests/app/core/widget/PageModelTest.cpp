#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/state/Holders.h"
#include "core/state/ProviderContainer.h"
#include "core/widget/PageModel.h"
#include "support/LogCapture.h"

using namespace velqor;
using velqor::testing::LogCapture;

namespace {

int pageModelValue = 1;

const Provider<int> pageModelValueProvider{"testPageModelValueProvider",
                                           [](Ref) { return pageModelValue; }};
const Provider<int> pageModelBrokenProvider{
    "testPageModelBrokenProvider", [](Ref) -> int { throw std::runtime_error("not loaded yet"); }};

class FollowingPage : public PageModel {
  public:
    explicit FollowingPage(bool followBroken = false)
        : PageModel(QStringLiteral("FollowingPage"), nullptr), followBroken_(followBroken) {}

    std::vector<int> seen;
    int emptyShown = 0;

  protected:
    void onAttach(ProviderContainer&) override {
        if (followBroken_) {
            follow(pageModelBrokenProvider,
                   [this](const auto&, const int&) { seen.push_back(-1); });
        }
        follow(pageModelValueProvider,
               [this](const auto&, const int& next) { seen.push_back(next); });
    }
    void showEmpty() override { ++emptyShown; }

  private:
    bool followBroken_;
};

class PageModelTest : public ::testing::Test {
  protected:
    void SetUp() override { pageModelValue = 1; }

    void change(int value) {
        pageModelValue = value;
        container.invalidate(pageModelValueProvider);
        container.read(pageModelValueProvider);
    }

    ProviderContainer container;
};

// Attaching follows at once and on every change; attaching again lets go of
// what the first attach followed; a model that is gone hears nothing.
TEST_F(PageModelTest, FollowsFromAttachUntilReattachedOrGone) {
    auto page = std::make_unique<FollowingPage>();
    page->attach(container);
    EXPECT_EQ(page->seen, (std::vector<int>{1}));
    change(2);
    EXPECT_EQ(page->seen, (std::vector<int>{1, 2}));

    page->attach(container);
    change(3);
    EXPECT_EQ(page->seen, (std::vector<int>{1, 2, 2, 3}));

    page.reset();
    change(4);  // no listener left to call
    EXPECT_EQ(container.read(pageModelValueProvider), 4);
}

// A holder that cannot be built is logged on the page's logger and the page
// shows its empty state; the rest of the page still follows its holders.
TEST_F(PageModelTest, HolderThatCannotBeBuiltShowsTheEmptyState) {
    FollowingPage page(true);
    LogCapture log;
    page.attach(container);
    EXPECT_EQ(page.emptyShown, 1);
    const auto lines = log.linesWith(QStringLiteral("cannot follow a holder: "));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("not loaded yet")))
        << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("FollowingPage")))
        << lines.first().toStdString();
    EXPECT_EQ(page.seen, (std::vector<int>{1}));
    change(2);
    EXPECT_EQ(page.seen, (std::vector<int>{1, 2}));
}

}  // namespace
