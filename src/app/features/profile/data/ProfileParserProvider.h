#pragma once

#include <memory>

#include "core/http_client/HttpClientProvider.h"
#include "core/state/Provider.h"
#include "features/profile/data/ProfileParser.h"
#include "features/settings/data/ConfigOptions.h"

namespace velqor {

// The application's one subscription parser, over the shared HTTP client; it
// reads the core option "use-xray-core-when-possible" at every download.
// Kept for the whole run.
inline const Provider<std::shared_ptr<ProfileParser>> profileParserProvider{
    "profileParserProvider", [](Ref ref) -> std::shared_ptr<ProfileParser> {
        ProviderContainer* container = &ref.container();
        return std::make_shared<ProfileParser>(ref.watch(httpClientProvider), [container] {
            return container->read(ConfigOptions::useXrayCoreWhenPossible);
        });
    }};

}  // namespace velqor
