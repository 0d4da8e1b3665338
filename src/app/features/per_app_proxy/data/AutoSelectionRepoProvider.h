#pragma once

#include <memory>

#include "core/state/Provider.h"
#include "features/per_app_proxy/data/AutoSelectionRepositoryImpl.h"

namespace velqor {

// The automatic-selection source, released when nobody uses it.
inline const Provider<std::shared_ptr<AutoSelectionRepository>> autoSelectionRepoProvider{
    "autoSelectionRepoProvider",
    [](Ref ref) -> std::shared_ptr<AutoSelectionRepository> {
        return std::make_shared<AutoSelectionRepositoryImpl>(ref);
    },
    {.autoDispose = true}};

}  // namespace velqor
