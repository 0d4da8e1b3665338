/*
 * Builds each path by joining names onto the working directory; the stored `<id>.json` and the
 * work file differ in their suffix, so a sweep can recognise work files by `.tmp.json`.
 */
#include "features/profile/data/ProfilePathResolver.h"

#include <QDir>
#include <QUuid>

namespace velqor {

QString ProfilePathResolver::directory() const {
    return QDir(workingDir_).filePath(QStringLiteral("configs"));
}

QString ProfilePathResolver::file(const QString& id) const {
    return QDir(directory()).filePath(id + QStringLiteral(".json"));
}

QString ProfilePathResolver::tempFile(const QString& id) const {
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return QDir(directory()).filePath(id + QLatin1Char('.') + uuid + QStringLiteral(".tmp.json"));
}

}  // namespace velqor
