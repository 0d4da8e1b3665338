#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "core/app_info/AppInfoProvider.h"
#include "core/error/AnyErrorException.h"
#include "core/http_client/AppHttpClient.h"
#include "core/state/Provider.h"

namespace velqor {

// The port of the core's local proxy, which the shared HTTP client probes and
// goes through. None until start-up plugs in the core option "mixed-port"
// (bootstrap/FeatureBindings); without it, as in the client's own tests, the
// client keeps port 0.
inline const Provider<std::optional<int>> httpProxyPortProvider{
    "httpProxyPortProvider", [](Ref) -> std::optional<int> { return std::nullopt; }};

// The application's shared HTTP client: 15 s time-outs, the application's
// user agent (appInfoProvider must have loaded: start-up loads it first), and
// the proxy port following httpProxyPortProvider, at once and at every change.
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
            httpProxyPortProvider,
            [weak = std::weak_ptr<AppHttpClient>(client)](const std::optional<std::optional<int>>&,
                                                          const std::optional<int>& port) {
                auto strong = weak.lock();
                if (strong && port) {
                    strong->setProxyPort(*port);
                }
            },
            true);
        return client;
    }};

}  // namespace velqor
