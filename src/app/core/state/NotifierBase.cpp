/*
 * Connects a notifier to its container through pointers the container fills in after constructing
 * it. Until then the name is empty, isMounted() is false and notifyChange() does nothing, so a
 * notifier's constructor can't rely on its holder or on ref(); that work belongs in the build.
 */
#include "core/state/NotifierBase.h"

#include "core/state/ProviderContainer.h"
#include "core/state/ProviderElement.h"
#include "core/state/Ref.h"

namespace velqor {

NotifierBase::NotifierBase() = default;
NotifierBase::~NotifierBase() = default;

QString NotifierBase::holderName() const {
    return element_ ? element_->def->name : QString();
}

Ref NotifierBase::ref() const {
    return Ref(scope_);
}

bool NotifierBase::isMounted() const {
    return element_ && element_->mounted;
}

void NotifierBase::notifyChange(const void* previous, const void* next, bool newValueRound,
                                const std::function<QString()>& previousText,
                                const std::function<QString()>& nextText) {
    if (container_ && element_) {
        container_->notifyChange(*element_, previous, next, newValueRound, previousText, nextText);
    }
}

}  // namespace velqor
