#pragma once

#include <QString>
#include <QStringList>

namespace velqor::testing {

// Writes a /bin/sh script with `body` to `path` and makes it executable.
bool writeScript(const QString& path, const QString& body);

// The lines of a text file; empty when it does not exist.
QStringList readLines(const QString& path);

}  // namespace velqor::testing
