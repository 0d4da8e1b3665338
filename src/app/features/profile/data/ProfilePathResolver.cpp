#include "features/profile/data/ProfilePathResolver.h"

#include <QDir>

namespace velqor {

QString ProfilePathResolver::directory() const {
    return QDir(workingDir_).filePath(QStringLiteral("configs"));
}

QString ProfilePathResolver::file(const QString& id) const {
    return QDir(directory()).filePath(id + QStringLiteral(".json"));
}

}  // namespace velqor
