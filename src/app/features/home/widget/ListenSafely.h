#pragma once

#include <QString>
#include <utility>

#include "core/async/Subscription.h"
#include "core/error/AnyError.h"
#include "core/logger/Logger.h"
#include "core/state/ProviderContainer.h"

namespace velqor {

// container.listen for a view model: a holder that cannot be built (its
// build threw, e.g. before the preferences are loaded) is logged and left
// out, so that the view still comes up with its defaults.
template <class P, class F>
Subscription listenSafely(ProviderContainer& container, const P& provider, F&& callback,
                          const char* view) {
    try {
        return container.listen(provider, std::forward<F>(callback), true);
    } catch (...) {
        const auto error = AnyError::fromCurrentException();
        Logger::named(QString::fromLatin1(view))
            .warning(QStringLiteral("cannot follow a holder: %1").arg(error.text), error);
        return {};
    }
}

}  // namespace velqor
