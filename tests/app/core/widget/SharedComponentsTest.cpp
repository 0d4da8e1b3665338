#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

#include "core/theme/ThemeController.h"
#include "core/widget/AdaptiveMenuItem.h"
#include "core/widget/AdaptiveMenuModel.h"
#include "platform/host/HostContext.h"

extern "C" int velqorAppMain(velqor::platform::HostContext*);

namespace velqor {
namespace {

// Builds a small QML scene with the app module and a `Theme`.
class SharedComponentsTest : public ::testing::Test {
  protected:
    SharedComponentsTest() {
        EXPECT_NE(reinterpret_cast<void*>(&velqorAppMain), nullptr);
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.rootContext()->setContextProperty(QStringLiteral("Theme"), &theme);
    }

    QObject* create(const QByteArray& qml) {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/SharedComponentsTest.qml")));
        root.reset(component.create());
        EXPECT_NE(root, nullptr) << component.errorString().toStdString();
        return root.get();
    }

    ThemeController theme;
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
};

// Alignment 1 is left, 2 is right (Qt::AlignLeft, Qt::AlignRight).
TEST_F(SharedComponentsTest, TextFieldDirectionFollowsItsText) {
    struct Case {
        const char* text;
        bool surroundingRightToLeft;
        int alignment;
    };
    for (const auto& c :
         {Case{"سلام دنیا", false, Qt::AlignRight},
          Case{"my سلام new profile here", true, Qt::AlignLeft}, Case{"hello", true, Qt::AlignLeft},
          Case{"", true, Qt::AlignRight}, Case{"", false, Qt::AlignLeft}}) {
        SCOPED_TRACE(c.text);
        auto* scene = create(QByteArray(R"(
            import QtQuick
            import Velqor.App
            Item {
                property alias field: field
                LayoutMirroring.enabled: )") +
                             (c.surroundingRightToLeft ? "true" : "false") + R"(
                LayoutMirroring.childrenInherit: true
                CustomTextFormField { id: field; width: 200 }
            })");
        ASSERT_NE(scene, nullptr);
        auto* field = scene->property("field").value<QObject*>();
        field->setProperty("text", QString::fromUtf8(c.text));
        auto* input = field->property("input").value<QObject*>();
        EXPECT_EQ(input->property("effectiveHorizontalAlignment").toInt(), c.alignment);
    }
}

TEST_F(SharedComponentsTest, TextFieldValidatesOnlyWhenAsked) {
    auto* field = create(R"(
        import QtQuick
        import Velqor.App
        CustomTextFormField {
            validator: function(text) { return text.length < 3 ? "too short" : "" }
            text: "ab"
        })");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("errorText").toString(), QString());
    QVariant result;
    QMetaObject::invokeMethod(field, "validate", Q_RETURN_ARG(QVariant, result));
    EXPECT_FALSE(result.toBool());
    EXPECT_EQ(field->property("errorText").toString(), QStringLiteral("too short"));
    field->setProperty("text", QStringLiteral("abcd"));
    QMetaObject::invokeMethod(field, "validate", Q_RETURN_ARG(QVariant, result));
    EXPECT_TRUE(result.toBool());
    EXPECT_EQ(field->property("errorText").toString(), QString());
}

TEST_F(SharedComponentsTest, AnimatedTextAnimatesOnlyOnANewText) {
    auto* text = create(R"(
        import QtQuick
        import Velqor.App
        AnimatedText { text: "Connect" })");
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->property("animating").toBool());
    text->setProperty("text", QStringLiteral("Connect"));
    EXPECT_FALSE(text->property("animating").toBool());
    text->setProperty("text", QStringLiteral("Connecting"));
    EXPECT_TRUE(text->property("animating").toBool());
}

// The menu's entries are made in QML; a garbage collection between opening
// and choosing must leave every one of them in place.
TEST_F(SharedComponentsTest, MenuEntriesOutliveAGarbageCollection) {
    AdaptiveMenuModel model;
    model.setItems({
        AdaptiveMenuItem(QStringLiteral("Update"), std::nullopt, AdaptiveMenuItem::action([] {})),
        AdaptiveMenuItem(
            QStringLiteral("Share"), std::nullopt, nullptr,
            AdaptiveMenuItem::items({AdaptiveMenuItem(QStringLiteral("Link"), std::nullopt,
                                                      AdaptiveMenuItem::action([] {}))})),
    });
    engine.rootContext()->setContextProperty(QStringLiteral("menuModel"), &model);
    auto* scene = create(R"(
        import QtQuick
        import Velqor.App
        Item {
            function rebuild() { menu.rebuild() }
            function count() { return menu.menu.count }
            function entry(i) { return menu.menu.itemAt(i) }
            function submenu(i) { return menu.menu.menuAt(i) }
            function subEntry(i, j) { return menu.menu.menuAt(i).itemAt(j) }
            AdaptiveMenu { id: menu; model: menuModel }
        })");
    ASSERT_NE(scene, nullptr);
    const auto call = [scene](const char* name, QVariantList args = {}) {
        QVariant result;
        switch (args.size()) {
            case 0:
                QMetaObject::invokeMethod(scene, name, Q_RETURN_ARG(QVariant, result));
                break;
            case 1:
                QMetaObject::invokeMethod(scene, name, Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, args[0]));
                break;
            default:
                QMetaObject::invokeMethod(scene, name, Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, args[0]), Q_ARG(QVariant, args[1]));
        }
        return result;
    };

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        call("rebuild");
        const QPointer<QObject> entry(call("entry", {0}).value<QObject*>());
        const QPointer<QObject> submenu(call("submenu", {1}).value<QObject*>());
        const QPointer<QObject> subEntry(call("subEntry", {1, 0}).value<QObject*>());
        ASSERT_TRUE(entry && submenu && subEntry);

        engine.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_TRUE(entry);
        EXPECT_TRUE(submenu);
        EXPECT_TRUE(subEntry);
        EXPECT_EQ(call("count").toInt(), 2);
        if (entry) {
            EXPECT_EQ(entry->property("text").toString(), QStringLiteral("Update"));
        }
    }
}

}  // namespace
}  // namespace velqor
