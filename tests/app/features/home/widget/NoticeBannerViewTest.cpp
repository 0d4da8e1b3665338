#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

#include "core/theme/ThemeController.h"
#include "platform/host/HostContext.h"

extern "C" int velqorAppMain(velqor::platform::HostContext*);

namespace velqor {
namespace {

// Each severity's icon is one of the app's own images and loads.
TEST(NoticeBannerView, EachSeverityShowsItsIcon) {
    // The reference makes the linker bring in the code that defines velqorAppMain; without it a
    // static library could be left out.
    EXPECT_NE(reinterpret_cast<void*>(&velqorAppMain), nullptr);
    ThemeController theme;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Set before a banner is created, so bindings to Theme resolve on first evaluation.
    engine.rootContext()->setContextProperty(QStringLiteral("Theme"), &theme);
    for (const char* icon : {"megaphone", "warning", "error"}) {
        SCOPED_TRACE(icon);
        QQmlComponent component(&engine);
        // The icon name is spliced into the source, so each pass compiles a fresh component.
        component.setData(QByteArray(R"(
            import QtQuick
            import Velqor.App
            NoticeBanner {
                width: 400
                model: QtObject {
                    property bool hasNotice: true
                    property color noticeColor: "#1E3A5F"
                    property string noticeIcon: ")") +
                              icon + R"("
                    property string noticeText: "Hello"
                    property string noticeUrl: ""
                }
            })",
                          QUrl(QStringLiteral("qrc:/NoticeBannerViewTest.qml")));
        // create() returns null on a QML error and otherwise hands ownership to the caller.
        std::unique_ptr<QObject> banner(component.create());
        ASSERT_NE(banner, nullptr) << component.errorString().toStdString();
        // Found by objectName, so renaming it in the banner breaks this test.
        auto* image = banner->findChild<QQuickItem*>(QStringLiteral("noticeIcon"));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->property("source").toUrl().toString().endsWith(
            QStringLiteral("notice_%1.svg").arg(QLatin1String(icon))));
        // 1 is Image.Ready: the file exists in the app's resources.
        EXPECT_EQ(image->property("status").toInt(), 1);
    }
}

}  // namespace
}  // namespace velqor
