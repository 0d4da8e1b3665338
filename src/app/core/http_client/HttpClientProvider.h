#pragma once

#include <chrono>
#include <memory>

#include "core/app_info/AppInfoProvider.h"
#include "core/error/AnyErrorException.h"
#include "core/http_client/AppHttpClient.h"
#include "core/state/Provider.h"
#include "features/settings/data/ConfigOptions.h"

namespace velqor {

// The application's shared HTTP client: 15 s time-outs, the application's
// user agent (appInfoProvider must have loaded: start-up loads it first), and
// the proxy port following the core option "mixed-port"
// (ConfigOptions::mixedPort), at once and at every change.
inline const Provider<std::shared_ptr<AppHttpClient>> httpClientProvider{
    "httpClientProvider", [](Ref ref) -> std::shared_ptr<AppHttpClient> {
        const auto info = ref.watch(appInfoProvider);
        if (!info.hasValue()) {
            throw AnyErrorException(AnyError::of(
                ErrorKind::other,
                QStringLiteral("httpClientProvider needs appInfoProvider, which has not loaded")));
        }
        auto client =
            std::make_shared<AppHttpClient>(std::chrono::seconds(15), info.value()->userAgent());
        ref.listen(
            ConfigOptions::mixedPort,
            [weak = std::weak_ptr<AppHttpClient>(client)](const std::optional<int>&,
                                                          const int& port) {
                if (auto strong = weak.lock()) {
                    strong->setProxyPort(port);
                }
            },
            true);
        return client;
    }};

}  // namespace velqor
