#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

#include "features/connection/data/MacosTunHelper.h"
#include "features/connection/data/MacosTunHelperSettings.h"
#include "platform/elevation/ElevatedLauncher.h"

namespace velqor {

// Controls the privileged tunnel helper `velqor-helper`: launches it with
// administrator rights when it does not answer, and runs its `tunnel`
// sub-commands. Holds no state: every operation looks up the helper and probes
// its port anew, and keeps what it needs, so an operation may outlive the
// service. No operation fails towards its caller.
class MacosTunHelperService {
  public:
    explicit MacosTunHelperService(std::shared_ptr<platform::ElevatedLauncher> launcher,
                                   MacosTunHelperSettings settings = {});
    virtual ~MacosTunHelperService() = default;

    // Makes sure a helper answers on the liveness port, launching it with
    // administrator rights when needed.
    virtual QCoro::Task<MacosTunHelper> ensure() const;
    // Asks the helper to raise the system tunnel towards the local proxy port.
    // True only when the command ended with status 0 within its time limit.
    virtual QCoro::Task<bool> activate(int port, QString stack, bool strictRoute) const;
    // Lowers the system tunnel if a helper answers.
    virtual QCoro::Task<> deactivate() const;
    // Tells a running helper to exit.
    virtual QCoro::Task<> shutdown() const;

    // Probes 127.0.0.1:`port` with a TCP connect of at most 300 ms.
    static QCoro::Task<bool> isPortOpen(quint16 port);

    // The command that starts the helper in the background, watching `pid`.
    static QString launchCommand(const QString& helperPath, const QString& dataDirectory,
                                 qint64 pid);
    static QStringList activateArguments(int port, const QString& stack, bool strictRoute);
    static QString shellQuote(const QString& s);
    static QString appleScriptEscape(const QString& s);

  private:
    std::shared_ptr<platform::ElevatedLauncher> launcher_;
    MacosTunHelperSettings settings_;
};

}  // namespace velqor
