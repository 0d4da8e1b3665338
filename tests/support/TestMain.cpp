#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QQuickStyle>
#include <QTemporaryDir>

// Every test process runs with its own data, config, cache and temp folders,
// offscreen unless told otherwise, so parallel runs never share state.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("VELQOR_BUILD_DIR")) {
        qputenv("VELQOR_BUILD_DIR", VELQOR_TEST_BUILD_DIR);
    }
    if (qEnvironmentVariableIsEmpty("VELQOR_SOURCE_DIR")) {
        qputenv("VELQOR_SOURCE_DIR", VELQOR_TEST_SOURCE_DIR);
    }
    qputenv("VELQOR_SECURE_STORE", "memory");
    qputenv("VELQOR_ELEVATION", "none");
    QTemporaryDir sandbox;
    if (!sandbox.isValid()) {
        return 2;
    }
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "TMPDIR"}) {
        const auto path = sandbox.path() + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(path);
        qputenv(name, path.toLocal8Bit());
    }
    qputenv("HOME", sandbox.path().toLocal8Bit());

    QQuickStyle::setStyle(QStringLiteral("Material"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velqor"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
