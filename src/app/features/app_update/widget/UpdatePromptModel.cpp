/*
 * Ties a QML element to the update prompt: once the component is complete it looks up its
 * container, and attach() passes configurations to promptOnce() through the subscription kept in
 * config_.
 */
#include "features/app_update/widget/UpdatePromptModel.h"

#include <QPointer>

#include "core/async/FireAndForget.h"
#include "core/state/ProviderContainer.h"
#include "features/app_update/notifier/UpdatePromptNotifierProvider.h"
#include "features/app_update/notifier/UpdatePromptProvider.h"

namespace velqor {

UpdatePromptModel::UpdatePromptModel(QObject* parent) : QObject(parent) {}

UpdatePromptModel::~UpdatePromptModel() = default;

void UpdatePromptModel::componentComplete() {
    if (auto* container = ProviderContainer::of(this)) {
        attach(*container);
    }
}

void UpdatePromptModel::attach(ProviderContainer& container) {
    // The callback holds a guarded pointer, so a call that comes after the container is destroyed
    // does nothing.
    QPointer<ProviderContainer> target(&container);
    config_ = container.listen(
        updatePromptProvider,
        [target](const auto&, const UpdatePromptConfig& config) {
            if (target) {
                // promptOnce() takes the configuration by value, so its coroutine does not depend
                // on this callback's reference.
                fireAndForget(target->notifier(updatePromptNotifierProvider).promptOnce(config),
                              "update prompt");
            }
        },
        true);
}

}  // namespace velqor
