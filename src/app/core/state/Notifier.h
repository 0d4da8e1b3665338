#pragma once

#include "core/state/Ref.h"
#include "core/state/StateHolder.h"

namespace velqor {

// A holder object with a plain state T and operations (see Holders.h).
//
//   class ProxiesSortNotifier : public Notifier<ProxiesSort> {
//       Q_OBJECT
//     public:
//       Q_INVOKABLE void update(ProxiesSort sort) { setState(sort); ... }
//     protected:
//       ProxiesSort build() override { return ref().watch(...) ...; }
//   };
//
// build() runs at creation and again on every rebuild, on the same instance:
// members that are not reset by build() survive rebuilds. `Base`: see StateHolder.
template <class T, class Base = NotifierBase>
class Notifier : public StateHolder<T, Base> {
  protected:
    virtual T build() = 0;

  private:
    void performBuild() final {
        try {
            this->setState(build());
        } catch (...) {
            this->setBuildError(std::current_exception());
        }
    }
};

}  // namespace velqor
