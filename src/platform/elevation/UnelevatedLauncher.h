#pragma once

#include <QStringList>

#include "platform/elevation/ElevatedLauncher.h"

namespace velqor::platform {

// Runs the command as `/bin/sh -c <command>` with the caller's own rights:
// what VELQOR_ELEVATION=none selects for tests and development. Nothing is
// elevated, so nothing is refused.
class UnelevatedLauncher : public ElevatedLauncher {
  public:
    QCoro::Task<bool> launch(QString executable, QString command) override;

    static QStringList arguments(const QString& command);
};

}  // namespace velqor::platform
