/*
 * Loads the about page's QML into a QQuickView and drives it with synthetic mouse clicks. SetUp
 * prepares the engine, loads the page and returns once its four rows are laid out and the window
 * is still. The helpers find items by object name, or walk the visible item tree for items that
 * carry a tile, and click aims at an item's place in the scene, so a test has to let moving items
 * settle before it clicks. TearDown unloads the page before it compares the captured warnings.
 */
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/features/about/AboutPageFixture.h"
#include "core/localization/Strings.h"
#include "core/router/PageRegistry.h"
#include "features/common/widget/NewVersionDialogModel.h"
#include "support/EventLoop.h"
#include "support/FindObject.h"
#include "support/MessageCapture.h"
#include "support/StillWindow.h"

namespace velqor::testing {
namespace {

// The about page in a window of its own over the fixture's loopback release
// feed, clicked as a user clicks it. Fails on any QML warning.
class AboutPageViewTest : public AboutPageFixture {
  protected:
    void SetUp() override {
        AboutPageFixture::SetUp();
        // The import path, the container and Strings go into the engine before setSource, because
        // the page's imports and bindings look them up while it loads.
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        holders->exposeTo(*view.engine());
        view.engine()->rootContext()->setContextProperty(QStringLiteral("Strings"), &strings);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(480, 720);
        view.setSource(PageRegistry::pageUrl(QStringLiteral("AboutPage")));
        // A fatal failure in SetUp makes googletest skip the test body, so no test clicks on a
        // page that did not load.
        ASSERT_EQ(view.status(), QQuickView::Ready)
            << view.errors().value(0).toString().toStdString();
        view.show();
        // The rows laid out one under the other.
        ASSERT_TRUE(processEventsUntil([&] {
            // rows() is sorted by y, so while all rows still sit at the same height the last is
            // not below the first and the wait goes on.
            const auto shown = rows();
            return shown.size() == 4 &&
                   shown.last()->mapToScene({0, 0}).y() > shown.first()->mapToScene({0, 0}).y();
        }));
        ASSERT_TRUE(settleWindow(view)) << movingIn(view).join(QStringLiteral(", ")).toStdString();
    }

    void TearDown() override {
        // Destroys the page's items while the container and its models still exist, so a warning
        // raised by a binding on the way out is still counted by the next line.
        view.setSource(QUrl());
        EXPECT_EQ(messages.warnings(), QStringList());
        AboutPageFixture::TearDown();
    }

    // Searches below the window's content item first, since an open popup's items are parented to
    // an overlay there and not to the page, and then below the page's root. A name that is not
    // found gives null, which the menu test relies on while it waits for an entry.
    QQuickItem* item(const QString& name) {
        if (auto* found = findObject<QQuickItem>(view.contentItem(), name)) {
            return found;
        }
        return findObject<QQuickItem>(view.rootObject(), name);
    }
    // The rows on screen by their titles, top to bottom.
    QList<QQuickItem*> rows() {
        QList<QQuickItem*> found;
        collectRows(view.rootObject(), found);
        // The order of children in the item tree need not be their order on screen, hence the sort
        // by scene position.
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return found;
    }
    // Walks the tree depth first and turns back at an invisible item, so nothing below a hidden
    // one is counted. The children of a row are searched as well, so a nested item with a titled
    // tile of its own would be a further row.
    static void collectRows(QQuickItem* at, QList<QQuickItem*>& found) {
        if (at == nullptr || !at->isVisible()) {
            return;
        }
        // An item without such a property gives an invalid QVariant, which converts to a null
        // pointer and fails this test.
        if (auto* tile = at->property("tile").value<QObject*>()) {
            if (tile->property("title").isValid()) {
                found << at;
            }
        }
        for (auto* child : at->childItems()) {
            collectRows(child, found);
        }
    }
    // Takes the topmost row whose title matches exactly, or null, which click reports as a
    // failure.
    QQuickItem* row(const QString& title) {
        for (auto* each : rows()) {
            if (each->property("tile").value<QObject*>()->property("title").toString() == title) {
                return each;
            }
        }
        return nullptr;
    }
    // The assertion leaves only this helper: after a null target the test has failed but its body
    // goes on. An item 200 wide and 40 high is clicked at its own point (100, 20), mapped to the
    // scene.
    void click(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        const QPointF centre = target->mapToScene({target->width() / 2, target->height() / 2});
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    }
    // Whether a visible busy indicator runs inside `target`.
    static bool spinning(QQuickItem* target) {
        if (target == nullptr || !target->isVisible()) {
            return false;
        }
        // inherits goes by class name and accepts derived classes, so an indicator customised in
        // QML is found too.
        if (target->inherits("QQuickBusyIndicator") && target->property("running").toBool()) {
            return true;
        }
        const auto children = target->childItems();
        return std::any_of(children.begin(), children.end(), spinning);
    }

    // The order of these members matters: the capture begins before the view's engine exists, and
    // strings outlives the view that holds a pointer to it.
    MessageCapture messages;
    Strings strings;
    QQuickView view;
};

TEST_F(AboutPageViewTest, ShowsTheNameTheVersionAndTheRowsInOrder) {
    EXPECT_EQ(item(QStringLiteral("productName"))->property("text").toString(), "Velqor");
    EXPECT_EQ(item(QStringLiteral("versionLine"))->property("text").toString(), "Version 2.1.0");
    // Titles come from the tile objects in the order of the rows' positions, so this checks the
    // layout and not just the model's list.
    QStringList titles;
    for (auto* each : rows()) {
        titles << each->property("tile").value<QObject*>()->property("title").toString();
    }
    EXPECT_EQ(titles, (QStringList{"Check for update", "Open working directory",
                                   "Terms and conditions", "Privacy policy"}));
}

// A tap starts the check: the row spins and stays tappable; a newer release
// opens the new-version dialog.
TEST_F(AboutPageViewTest, CheckForUpdateSpinsThenOpensTheNewVersionDialog) {
    // The delay keeps the request open long enough for the spinning row to be seen.
    reply = LoopbackHttpServer::Reply::ok(kAboutReleases).after(std::chrono::milliseconds(300));
    auto* check = row(QStringLiteral("Check for update"));
    EXPECT_FALSE(spinning(check));
    click(check);
    ASSERT_TRUE(processEventsUntil([&] { return spinning(check); }));
    EXPECT_TRUE(check->isEnabled());
    ASSERT_TRUE(
        processEventsUntil([&] { return window.last<NewVersionDialogModel>() != nullptr; }));
    EXPECT_EQ(window.last<NewVersionDialogModel>()->newVersion(), "9.0.0");
    // The indicator may stop a little after the dialog appears, so its end is waited for.
    EXPECT_TRUE(processEventsUntil([&] { return !spinning(check); }));
    EXPECT_EQ(server.requests.size(), 1u);
}

TEST_F(AboutPageViewTest, TheMenuCopiesTheBannerAndTheRowOpensTheWorkingDirectory) {
    click(item(QStringLiteral("menuButton")));
    // Finding the entry is not enough: it can be clicked only when it is visible, belongs to a
    // window and has been moved away from the top edge.
    ASSERT_TRUE(processEventsUntil([&] {
        auto* entry = item(QStringLiteral("addToClipboard"));
        return entry != nullptr && entry->isVisible() && entry->window() != nullptr &&
               entry->mapToScene({0, 0}).y() > 0;
    }));
    // Past the menu's opening transition.
    ASSERT_TRUE(settleWindow(view)) << movingIn(view).join(QStringLiteral(", ")).toStdString();
    click(item(QStringLiteral("addToClipboard")));
    // The clipboard's content is an optional that stays unset until the first copy.
    ASSERT_TRUE(processEventsUntil([&] { return clipboard->content.has_value(); }));
    EXPECT_EQ(clipboard->content, info.format());

    click(row(QStringLiteral("Open working directory")));
    ASSERT_TRUE(processEventsUntil([&] { return !launcher->launched.isEmpty(); }));
    EXPECT_EQ(launcher->launched, (QList<QUrl>{QUrl::fromLocalFile(workDir.path())}));
    EXPECT_EQ(server.connections, 0);
}

}  // namespace
}  // namespace velqor::testing
