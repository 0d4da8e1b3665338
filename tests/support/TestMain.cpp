#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickStyle>
#include <QTemporaryDir>

#include "platform/network/LoopbackPorts.h"
#include "support/AfterEachTest.h"
#include "support/CrashReport.h"
#include "support/FreePort.h"

namespace {

// The source folder recorded in the cache of the build tree that holds
// `outputDir`, or an empty text.
QString sourceDirOf(const QString& outputDir) {
    QFile cache(outputDir + QStringLiteral("/../CMakeCache.txt"));
    if (!cache.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    const QByteArray key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    while (!cache.atEnd()) {
        const QByteArray line = cache.readLine().trimmed();
        if (line.startsWith(key)) {
            return QFile::decodeName(line.mid(key.size()));
        }
    }
    return {};
}

}  // namespace

// Every test process runs with its own data, config, cache, runtime and temp
// folders and its own core and helper ports, offscreen unless told otherwise,
// so parallel runs never share state and a running app never gets in the way
// (a test's `velqor <link>` can never reach the developer's own instance).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Started by hand rather than by ctest: the runner lies in the build
    // tree's output folder, whose parent's cache names the sources.
    const QString outputDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (qEnvironmentVariableIsEmpty("VELQOR_BUILD_DIR")) {
        qputenv("VELQOR_BUILD_DIR", QFile::encodeName(outputDir));
    }
    if (qEnvironmentVariableIsEmpty("VELQOR_SOURCE_DIR")) {
        qputenv("VELQOR_SOURCE_DIR", QFile::encodeName(sourceDirOf(outputDir)));
    }
    qputenv("VELQOR_SECURE_STORE", "memory");
    qputenv("VELQOR_ELEVATION", "none");
    // The core sets the desktop's proxy in the system-proxy mode: through a
    // settings file under the private config folder below, never the
    // session's own settings.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    QTemporaryDir sandbox;
    if (!sandbox.isValid()) {
        return 2;
    }
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const auto path = sandbox.path() + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(path);
        // Private like a real session's folders (the runtime folder must be).
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, path.toLocal8Bit());
    }
    qputenv("HOME", sandbox.path().toLocal8Bit());

    QQuickStyle::setStyle(QStringLiteral("Material"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velqor"));
    // The core library and the helper bind these themselves (in this process
    // or a child), so they are handed over free rather than kept bound.
    for (const char* name :
         {velqor::LoopbackPorts::coreVariable, velqor::LoopbackPorts::helperVariable}) {
        if (qEnvironmentVariableIsEmpty(name)) {
            qputenv(name, QByteArray::number(velqor::testing::freePort()));
        }
    }
    // The core library runs the scripted engine (no v2ray child, fixed
    // delays) unless a test asks for the real one; its local proxy port is
    // this run's own either way.
    if (qEnvironmentVariableIsEmpty("VELQOR_CORE_TEST_ENGINE")) {
        qputenv("VELQOR_CORE_TEST_ENGINE", "scripted");
    }
    if (qEnvironmentVariableIsEmpty("VELQOR_CORE_TEST_MIXED_PORT")) {
        qputenv("VELQOR_CORE_TEST_MIXED_PORT", QByteArray::number(velqor::testing::freePort()));
    }
    ::testing::InitGoogleTest(&argc, argv);
    // A crash names the test that was running and shows the stack.
    velqor::testing::CrashReport::install();
    // Each test starts from the same process-wide state, whatever ran before.
    class ResetAfterEachTest : public ::testing::EmptyTestEventListener {
        void OnTestEnd(const ::testing::TestInfo&) override {
            velqor::testing::AfterEachTest::runAll();
        }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
    return RUN_ALL_TESTS();
}
