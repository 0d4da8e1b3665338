#pragma once

#include <QByteArray>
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

}  // namespace velqor::testing
