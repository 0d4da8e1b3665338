/*
 * Swaps the tracked element and publishes whether one is held.
 */
#include "core/router/RootNavKey.h"

namespace velqor {

void RootNavKey::setCurrentElement(QObject* element) {
    if (element_ == element) {
        return;
    }
    // Otherwise the old element's destruction would report false while a new one is held.
    disconnect(destroyed_);
    element_ = element;
    if (element) {
        destroyed_ = connect(element, &QObject::destroyed, this, [this] { setState(false); });
    }
    setState(hasElement());
}

}  // namespace velqor
