#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <exception>
#include <functional>
#include <type_traits>

#include "core/state/Notifier.h"
#include "core/state/NotifierProvider.h"

namespace velqor {

// The busy flag of the long per-application list operations: true while a
// doAsync action runs, false otherwise.
class AppProxyLoading : public Notifier<bool> {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)

  public:
    bool loading() const { return state(); }

    // Sets the flag, awaits `action` and clears the flag however the action
    // ended; answers the action's result, or rethrows its error.
    template <typename T>
    QCoro::Task<T> doAsync(std::function<QCoro::Task<T>()> action) {
        QPointer<AppProxyLoading> self(this);
        setState(true);
        std::exception_ptr failure;
        if constexpr (std::is_void_v<T>) {
            try {
                co_await action();
            } catch (...) {
                failure = std::current_exception();
            }
            if (self) {
                self->setState(false);
            }
            if (failure) {
                std::rethrow_exception(failure);
            }
        } else {
            std::optional<T> result;
            try {
                result.emplace(co_await action());
            } catch (...) {
                failure = std::current_exception();
            }
            if (self) {
                self->setState(false);
            }
            if (failure) {
                std::rethrow_exception(failure);
            }
            co_return std::move(*result);
        }
    }

  protected:
    bool build() override { return false; }
};

inline const NotifierProvider<AppProxyLoading> appProxyLoadingProvider{"appProxyLoadingProvider",
                                                                       {.autoDispose = true}};

}  // namespace velqor
