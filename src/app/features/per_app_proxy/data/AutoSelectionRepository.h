#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

#include "core/model/AppProxyMode.h"
#include "features/per_app_proxy/model/AutoSelectionResult.h"

namespace velqor {

// Where the automatic selection of a per-application list comes from.
class AutoSelectionRepository {
  public:
    using Answer = std::pair<std::optional<QSet<QString>>, AutoSelectionResult>;

    virtual ~AutoSelectionRepository() = default;
    // The package names to select automatically in `mode`'s list (none: the
    // list of the per-app proxy preference), with how the lookup ended.
    virtual QCoro::Task<Answer> getByAppProxyMode(std::optional<AppProxyMode> mode) = 0;
};

}  // namespace velqor
