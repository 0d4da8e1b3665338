#pragma once

#include "core/state/Ref.h"
#include "features/per_app_proxy/data/AutoSelectionRepository.h"

namespace velqor {

// There is no source of automatic selections here: every lookup answers
// not found, and nothing leaves the process. A lookup without a mode takes
// the list of the per-app proxy preference and fails while that is off.
class AutoSelectionRepositoryImpl : public AutoSelectionRepository {
  public:
    explicit AutoSelectionRepositoryImpl(Ref ref) : ref_(std::move(ref)) {}

    QCoro::Task<Answer> getByAppProxyMode(std::optional<AppProxyMode> mode) override;

  private:
    Ref ref_;
};

}  // namespace velqor
