#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace velqor::testing {

// The whole file, or nothing when it cannot be read.
inline QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// A file under tests/data: inputs as they are found on disk.
inline QString recordedInput(const QString& name) {
    return QDir(qEnvironmentVariable("VELQOR_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/data/") + name);
}

}  // namespace velqor::testing
