#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/Result.h"
#include "core/logger/InfraLogger.h"
#include "features/connection/data/ConnectionRepository.h"
#include "features/profile/data/ProfilePathResolver.h"
#include "features/settings/data/ConfigOptionRepository.h"
#include "singbox/model/CoreStatus.h"

namespace velqor {

class TavrinCoreService;

// The connection repository over the core facade. Remembers whether it has
// set the core up and the last options document it sent.
//
// Applying the options asks for the WARP terms when the document enables
// WARP and consent is missing; after the user agrees (which generates the
// WARP credentials) the document is built again, so that the credentials
// just made go out with it.
class ConnectionRepositoryImpl : public ConnectionRepository,
                                 public std::enable_shared_from_this<ConnectionRepositoryImpl>,
                                 private InfraLogger<ConnectionRepositoryImpl> {
  public:
    // The calls made on the core facade.
    struct Core {
        std::function<QCoro::Task<Result<void, QString>>()> setup;
        // Takes the document's compact JSON text; may throw.
        std::function<QCoro::Task<Result<void, QString>>(QString)> changeOptions;
        std::function<QCoro::Task<Result<void, ConnectionFailure>>(QString, bool)> start;
        std::function<QCoro::Task<Result<void, QString>>(QString, bool)> restart;
        std::function<QCoro::Task<Result<void, QString>>()> stop;
        std::function<StreamPtr<CoreStatus>()> watchStatus;

        static Core of(std::shared_ptr<TavrinCoreService> service);
    };

    // The WARP consent and the terms dialog.
    struct Warp {
        std::function<bool()> consentGiven;
        // True only when the user agreed to the terms.
        std::function<QCoro::Task<bool>()> showTerms;
        // Stores the consent and generates the WARP credentials.
        std::function<QCoro::Task<void>()> agree;
    };

    ConnectionRepositoryImpl(Core core, std::shared_ptr<const ConfigOptionRepository> options,
                             ProfilePathResolver paths, Warp warp);

    DeferredResult<void, ConnectionFailure> setup() override;
    DeferredResult<void, ConnectionFailure> applyConfigOption(ProfileEntity profile) override;
    DeferredResult<void, ConnectionFailure> connect(ProfileEntity profile,
                                                    bool disableMemoryLimit) override;
    DeferredResult<void, ConnectionFailure> reconnect(ProfileEntity profile,
                                                      bool disableMemoryLimit) override;
    DeferredResult<void, ConnectionFailure> disconnect() override;
    StreamPtr<ConnectionStatus> watchConnectionStatus() override;
    std::optional<SingboxConfigOption> appliedConfigOption() const override {
        return appliedConfigOption_;
    }

    bool isSetUp() const { return isSetUp_; }

    // The connection status a core status stands for.
    static ConnectionStatus toConnectionStatus(const CoreStatus& status);

  private:
    using Self = std::shared_ptr<ConnectionRepositoryImpl>;
    using Outcome = Result<void, ConnectionFailure>;

    static QCoro::Task<Outcome> runSetup(Self self);
    static QCoro::Task<Outcome> runApply(Self self, ProfileEntity profile);
    static QCoro::Task<Outcome> runApplyGuarded(Self self, SingboxConfigOption document,
                                                std::optional<QString> profileOverride);
    static QCoro::Task<Outcome> runConnect(Self self, ProfileEntity profile,
                                           bool disableMemoryLimit);
    static QCoro::Task<Outcome> runReconnect(Self self, ProfileEntity profile,
                                             bool disableMemoryLimit);
    static QCoro::Task<Outcome> runDisconnect(Self self);

    Core core_;
    std::shared_ptr<const ConfigOptionRepository> options_;
    ProfilePathResolver paths_;
    Warp warp_;
    std::optional<SingboxConfigOption> appliedConfigOption_;
    bool isSetUp_ = false;
};

}  // namespace velqor
