#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "core/async/Result.h"
#include "core/logger/AppLogger.h"
#include "core/state/AsyncNotifier.h"
#include "tavrincore/GeneratedWarpConfig.h"

namespace velqor {

class ProviderContainer;

// Generates the two WARP configurations ("warp" and "warp2") through the
// core and keeps their credentials in the WARP options. State: the core's
// generation log of the WARP configuration (the empty text when credentials
// were already stored), or the missing-WARP failure. Only the core's log text
// is ever logged or shown; tokens and keys never.
class WarpOptionNotifier : public AsyncNotifier<QString>, private AppLogger<WarpOptionNotifier> {
    Q_OBJECT

  public:
    // Asks the core for a configuration: (licence key, access token, account id).
    using Generate = std::function<QCoro::Task<Result<GeneratedWarpConfig, QString>>(
        QString licenseKey, QString accessToken, QString accountId)>;

    // Generates through the core service of the container.
    WarpOptionNotifier();
    explicit WarpOptionNotifier(Generate generate);

    // Generates the WARP, then the WARP2 configuration; nothing while a
    // generation runs.
    QCoro::Task<void> genWarps(bool showToast = true);

  protected:
    QCoro::Task<QString> build() override;

  private:
    enum class Slot { warp, warp2 };

    // The log of a generation, or none when it failed.
    QCoro::Task<std::optional<QString>> generate(Slot slot);

    Generate generate_;
};

}  // namespace velqor
