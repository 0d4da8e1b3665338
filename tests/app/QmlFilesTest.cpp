#include <gtest/gtest.h>

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>

#include "platform/host/HostContext.h"

extern "C" int velqorAppMain(velqor::platform::HostContext*);

// Every QML file of the app module compiles: imports resolve (the QML runtime
// packages are installed) and there are no syntax or type errors.
TEST(QmlFiles, EveryFileCompiles) {
    // Referencing the entry point keeps libApp (and its resources) loaded.
    ASSERT_NE(reinterpret_cast<void*>(&velqorAppMain), nullptr);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    int seen = 0;
    QDirIterator it(QStringLiteral(":/Velqor/App"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const auto path = it.next();
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + path));
        EXPECT_TRUE(component.isReady())
            << path.toStdString() << ": " << component.errorString().toStdString();
        ++seen;
    }
    EXPECT_GT(seen, 0);
}
