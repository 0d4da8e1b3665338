#pragma once

#include <memory>

#include "core/logger/InfraLogger.h"
#include "platform/network/LoopbackPorts.h"
#include "tavrincore/CoreInterface.h"
#include "tavrincore/TavrinCoreProcess.h"

namespace velqor {

// The core as a library in this process: greets 127.0.0.1:<port>, loads the
// library and calls its `setup` when nothing answers, then opens one client on
// the port and assigns it to both names. Each run opens new channels and
// assigns a new client; a replaced client stays open for the calls and
// streams already running on it.
//
// A core that answers the first greeting is trusted only when this process
// has set a core up through its library before, or when VELQOR_EXTERNAL_CORE
// is "1": another program on the port must not receive the options document
// and its secrets. Otherwise set-up fails with an error naming the port.
class CoreInterfaceDesktop : public CoreInterface, private InfraLogger<CoreInterfaceDesktop> {
  public:
    static constexpr auto externalCoreVariable = "VELQOR_EXTERNAL_CORE";

    explicit CoreInterfaceDesktop(
        std::shared_ptr<TavrinCoreProcess> process = TavrinCoreProcess::shared(),
        int port = LoopbackPorts::core());

    int port() const { return port_; }

    QCoro::Task<QString> setup(Directories directories, bool debug) override;
    // Does nothing and answers false: the library keeps running. Stopping the
    // proxy service is the core's Stop request.
    QCoro::Task<bool> stop() override;

  private:
    QString greetingTarget() const;

    std::shared_ptr<TavrinCoreProcess> process_;
    int port_;
};

// A new desktop core interface on the core's port (17078 unless a test
// overrides it, see LoopbackPorts), both clients unassigned.
std::shared_ptr<CoreInterface> getCoreInterface();

}  // namespace velqor
