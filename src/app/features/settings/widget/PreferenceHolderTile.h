#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/async/FireAndForget.h"
#include "core/async/Subscription.h"
#include "core/preferences/PreferenceHolder.h"
#include "core/state/ProviderContainer.h"
#include "features/settings/widget/PreferenceTile.h"

namespace velqor {

// The base of a settings row that edits one preference through a dialog.
// From construction on it follows the preference's holder: value() is the
// current value, and the subtitle is `present(value)`. The dialog's reset
// button (resetAction) and the write of the dialog's answer (write) are the
// same for every such row.
template <typename T, typename P = T>
class PreferenceHolderTile : public PreferenceTile {
  public:
    using Holder = PreferenceHolder<T, P>;
    using Present = std::function<QString(const T&)>;

    const T& value() const { return value_; }

  protected:
    // `present` is called at once, while the derived row is still being
    // built: it must not use the derived row's members.
    PreferenceHolderTile(QString kind, QString title, QString icon, ProviderContainer& container,
                         const Holder& holder, Present present, QObject* parent)
        : PreferenceTile(std::move(kind), std::move(title), std::move(icon), parent),
          container_(&container),
          holder_(&holder) {
        subscription_ = container.listen(
            holder,
            [this, present = std::move(present)](const auto&, const T& next) {
                value_ = next;
                setSubtitle(present(next));
            },
            true);
    }

    const QPointer<ProviderContainer>& container() const { return container_; }
    const Holder* holder() const { return holder_; }

    // What the dialog's reset button does: resets the preference, detached
    // (nothing once the container is gone).
    static std::function<void()> resetAction(QPointer<ProviderContainer> container,
                                             const Holder* holder) {
        return [container, holder] {
            if (container) {
                fireAndForget(container->notifier(*holder).reset(), "preference reset");
            }
        };
    }

    // Writes the dialog's answer through the preference's notifier; nothing
    // for no answer or once the container is gone.
    static QCoro::Task<void> write(QPointer<ProviderContainer> container, const Holder* holder,
                                   std::optional<T> answer) {
        if (!answer || !container) {
            co_return;
        }
        co_await container->notifier(*holder).update(std::move(*answer));
    }

  private:
    QPointer<ProviderContainer> container_;
    const Holder* holder_;
    T value_{};
    Subscription subscription_;
};

}  // namespace velqor
