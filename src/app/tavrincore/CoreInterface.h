#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

#include "core/directories/Directories.h"
#include "singbox/model/CoreStatus.h"
#include "tavrincore/client/CoreClient.h"

namespace velqor {

// Access to the core: makes a core answer and holds the clients every request
// and stream goes through. `fgClient` serves the options document, parsing,
// WARP generation and the "fg" log stream; `bgClient` the running proxy
// service. Both start unassigned; reading one then throws
// UnsetCoreClientError.
class CoreInterface {
  public:
    virtual ~CoreInterface() = default;

    std::shared_ptr<const CoreClient> fgClient() const;
    std::shared_ptr<const CoreClient> bgClient() const;
    // Whether `bgClient` has been assigned.
    bool isInitialized() const { return static_cast<bool>(bgClient_); }

    // Makes a core answer and assigns both clients: "" on success, otherwise
    // the core's error text. Other errors are thrown. Keep the object alive
    // until the task has finished.
    virtual QCoro::Task<QString> setup(Directories directories, bool debug) = 0;
    // Stops what `setup` started.
    virtual QCoro::Task<bool> stop() = 0;
    // Prepares the background service before a start: nothing to do here.
    QCoro::Task<CoreStatus> setupBackground();

  protected:
    void assignClients(std::shared_ptr<const CoreClient> foreground,
                       std::shared_ptr<const CoreClient> background);

  private:
    std::shared_ptr<const CoreClient> fgClient_;
    std::shared_ptr<const CoreClient> bgClient_;
};

}  // namespace velqor
