#pragma once

#include <QStringList>

#include "platform/elevation/ElevatedLauncher.h"

namespace velqor::platform {

// macOS: runs `osascript -e 'do shell script "<command>" with administrator
// privileges'`; the system shows its administrator prompt, and declining it
// ends the script runner with a non-zero status.
class OsascriptLauncher : public ElevatedLauncher {
  public:
    explicit OsascriptLauncher(QString osascriptProgram = QStringLiteral("osascript"));

    QCoro::Task<bool> launch(QString executable, QString command) override;

    static QString script(const QString& command);
    static QStringList arguments(const QString& command);

  private:
    QString program_;
};

}  // namespace velqor::platform
