#pragma once

#include <QStringList>

#include "platform/elevation/ElevatedLauncher.h"

namespace velqor::platform {

// Linux: runs the command as `pkexec /bin/sh -c <command>`; polkit shows the
// administrator prompt. Only an executable that the administrator alone can
// change is elevated: the file and every directory above it (on its given and
// on its resolved path) owned by root and writable by neither group nor others.
class PkexecLauncher : public ElevatedLauncher {
  public:
    explicit PkexecLauncher(QString pkexecProgram = QStringLiteral("pkexec"));

    QCoro::Task<bool> launch(QString executable, QString command) override;

    static QStringList arguments(const QString& command);
    static bool isProtectedExecutable(const QString& path);

  private:
    QString program_;
};

}  // namespace velqor::platform
