/*
 * Ties a holder to the life of a QML item. Each change of name or argument, and the item's
 * completion, leads to resubscribe(), which drops the old subscription, resolves the name to a
 * definition, mounts it and adds an empty listener to keep it alive. Failures are written as QML
 * warnings and leave `notifier` null.
 */
#include "core/state/HolderSubscription.h"

#include <QQmlEngine>
#include <QQmlInfo>

#include "core/state/NotifierBase.h"
#include "core/state/ProviderContainer.h"
#include "core/state/ProviderRegistry.h"

namespace velqor {

HolderSubscription::HolderSubscription(QObject* parent) : QObject(parent) {}

HolderSubscription::~HolderSubscription() = default;

void HolderSubscription::setHolder(const QString& holder) {
    if (holder == holder_) {
        return;
    }
    holder_ = holder;
    emit holderChanged();
    resubscribe();
}

void HolderSubscription::setArgument(const QVariant& argument) {
    if (argument == argument_) {
        return;
    }
    argument_ = argument;
    emit argumentChanged();
    resubscribe();
}

void HolderSubscription::componentComplete() {
    complete_ = true;
    resubscribe();
}

void HolderSubscription::resubscribe() {
    // QML sets properties one by one, so a family name could be looked up before its argument is
    // there; nothing is resolved until the item is complete.
    if (!complete_) {
        return;
    }
    subscription_.cancel();
    QObject* found = nullptr;
    if (!holder_.isEmpty()) {
        auto* container = ProviderContainer::of(this);
        const auto def = ProviderRegistry::resolve(holder_, argument_);
        if (!container) {
            qmlWarning(this) << "no holder container is exposed to this engine";
        } else if (!def) {
            qmlWarning(this) << "unknown holder " << holder_;
        } else {
            try {
                auto& notifier = container->mount(def, nullptr, ProviderContainer::Link::none);
                subscription_ = container->addListener(def, [](const void*, const void*) {});
                // Otherwise the QML engine could take ownership of a parentless object it is
                // handed and garbage-collect it while the container still owns it.
                QQmlEngine::setObjectOwnership(&notifier, QQmlEngine::CppOwnership);
                found = &notifier;
            } catch (const std::exception& e) {
                qmlWarning(this) << "holder " << holder_ << " failed: " << e.what();
            }
        }
    }
    if (found != notifier_) {
        notifier_ = found;
        emit notifierChanged();
    }
}

}  // namespace velqor
