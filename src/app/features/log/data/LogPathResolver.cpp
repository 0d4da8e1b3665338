/*
 * Joins fixed file names to the working directory; QDir adds the separator where needed.
 */
#include "features/log/data/LogPathResolver.h"

#include <QDir>

namespace velqor {

QString LogPathResolver::appFile() const {
    return QDir(workingDir_).filePath(QStringLiteral("app.log"));
}

QString LogPathResolver::coreFile() const {
    return QDir(workingDir_).filePath(QStringLiteral("box.log"));
}

}  // namespace velqor
