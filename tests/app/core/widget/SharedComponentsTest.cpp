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

}  // namespace
}  // namespace velqor
