#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace velqor::testing {

// The built application started as processes of its own, offscreen, in fresh
// folders under `home` (its runtime folder, where the single-instance socket
// lives, included), with the in-memory secret store and no elevation. Both
// processes are stopped when the test ends.
class AppProcessTest : public ::testing::Test {
  protected:
    // Makes the private folders and writes `preferences` as the preference
    // file. Call it from SetUp through ASSERT_NO_FATAL_FAILURE.
    void prepare(const QByteArray& preferences) {
        ASSERT_TRUE(home.isValid());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VELQOR_SECURE_STORE", "memory");
        environment.insert("VELQOR_ELEVATION", "none");
        environment.remove("VELQOR_SECURE_STORE_SEED");
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = home.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QDir().mkpath(path));
            QFile::setPermissions(
                path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            environment.insert(QString::fromLatin1(name), path);
        }
        ASSERT_TRUE(QDir().mkpath(home.filePath("XDG_CONFIG_HOME/Velqor")));
        QFile file(home.filePath("XDG_CONFIG_HOME/Velqor/preferences.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(preferences);
    }

    void TearDown() override {
        for (auto* app : {second.get(), first.get()}) {
            if (app && app->state() != QProcess::NotRunning) {
                app->terminate();
                if (!app->waitForFinished(5000)) {
                    app->kill();
                    app->waitForFinished(5000);
                }
            }
        }
    }

    std::unique_ptr<QProcess> start(const QProcessEnvironment& with,
                                    const QStringList& arguments = {}) const {
        auto app = std::make_unique<QProcess>();
        app->setProcessEnvironment(with);
        app->setProgram(QDir(qEnvironmentVariable("VELQOR_BUILD_DIR")).filePath("velqor"));
        app->setArguments(arguments);
        app->setProcessChannelMode(QProcess::MergedChannels);
        app->start();
        return app;
    }
    std::unique_ptr<QProcess> start(const QStringList& arguments = {}) const {
        return start(environment, arguments);
    }

    QString appLog() const {
        QFile file(home.filePath("XDG_DATA_HOME/Velqor/app.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<QProcess> first;
    std::unique_ptr<QProcess> second;
};

}  // namespace velqor::testing
