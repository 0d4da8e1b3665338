#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <vector>

#include "core/analytics/InteractionRecorder.h"
#include "support/EventLoop.h"

namespace velqor {
namespace {

// Clicks and navigation keys become breadcrumbs naming the control by type
// and object name; typed text, labels and addresses never appear.
TEST(InteractionRecorder, RecordsClicksAndKeysWithoutWhatTheUserTyped) {
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(400, 300);
    QQmlComponent component(view.engine());
    component.setData(R"(import QtQuick
import QtQuick.Controls
Item {
    Button { objectName: "saveButton"; x: 10; y: 10; width: 200; height: 40; text: "Save 203.0.113.7" }
    TextField { objectName: "addressField"; x: 10; y: 100; width: 200; height: 40 }
})",
                      QUrl(QStringLiteral("qrc:/test/Recorder.qml")));
    auto* root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    root->setParentItem(view.contentItem());
    root->setSize(QSizeF(400, 300));
    view.show();
    ASSERT_TRUE(testing::processEventsUntil([&] { return view.isExposed(); }, 2000));

    std::vector<ReportBreadcrumb> crumbs;
    InteractionRecorder recorder(view,
                                 [&](const ReportBreadcrumb& crumb) { crumbs.push_back(crumb); });

    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(50, 30));
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(50, 120));
    for (const QChar c : QStringLiteral("10.0.0.1 secret")) {
        QTest::keyClick(&view, c.toLatin1());
    }
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Escape);

    ASSERT_EQ(crumbs.size(), 4u);
    struct Expected {
        const char* category;
        const char* message;
        const char* id;
    };
    const Expected expected[] = {{"ui.click", "Button", "saveButton"},
                                 {"ui.click", "TextField", "addressField"},
                                 {"ui.key", "Enter", "addressField"},
                                 {"ui.key", "Escape", "addressField"}};
    for (std::size_t i = 0; i < crumbs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(crumbs[i].category, QString::fromLatin1(expected[i].category));
        EXPECT_EQ(crumbs[i].message, QString::fromLatin1(expected[i].message));
        EXPECT_EQ(crumbs[i].type, QStringLiteral("user"));
        EXPECT_EQ(crumbs[i].data.value("view.id", std::string()), expected[i].id);
        const std::string json = crumbs[i].toJson().dump();
        EXPECT_EQ(json.find("10.0.0.1"), std::string::npos) << json;
        EXPECT_EQ(json.find("secret"), std::string::npos) << json;
        EXPECT_EQ(json.find("203.0.113.7"), std::string::npos) << json;
    }
    delete root;
}

}  // namespace
}  // namespace velqor
