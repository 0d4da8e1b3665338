#pragma once

#include <QList>
#include <QPointer>
#include <functional>

#include "core/async/FireAndForget.h"
#include "core/async/Subscription.h"
#include "core/preferences/PreferenceHolder.h"
#include "core/state/ProviderContainer.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/settings/widget/PreferenceTile.h"

namespace velqor {

// A row that shows one preference by presentChoice(value) and changes it
// through the setting picker over `choices`; the picked choice is written
// through the preference's notifier, the picker's reset resets it.
template <typename T, typename P = T>
class ChoicePreferenceWidget : public PreferenceTile {
  public:
    struct Options {
        QString title{};
        QString icon{};
        QList<T> choices{};
        std::function<QString(const T&)> presentChoice{};
    };

    ChoicePreferenceWidget(ProviderContainer& container, const PreferenceHolder<T, P>& holder,
                           Options options, QObject* parent = nullptr)
        : PreferenceTile(QStringLiteral("choice"), options.title, options.icon, parent),
          container_(&container),
          holder_(&holder),
          options_(std::move(options)) {
        subscription_ = container.listen(
            holder,
            [this](const auto&, const T& next) {
                value_ = next;
                setSubtitle(options_.presentChoice(next));
            },
            true);
    }

    const T& value() const { return value_; }

  protected:
    QCoro::Task<void> onTap() override {
        return pick(container_, holder_, options_, value_, title());
    }

  private:
    static QCoro::Task<void> pick(QPointer<ProviderContainer> container,
                                  const PreferenceHolder<T, P>* holder, Options options, T value,
                                  QString title) {
        if (!container) {
            co_return;
        }
        std::function<void()> onReset = [container, holder] {
            if (container) {
                fireAndForget(container->notifier(*holder).reset(), "preference reset");
            }
        };
        auto& dialogs = container->notifier(dialogNotifierProvider);
        auto picking = dialogs.template showSettingPicker<T>(std::move(title), std::move(value),
                                                             options.choices, options.presentChoice,
                                                             std::move(onReset));
        auto chosen = co_await std::move(picking);
        if (!chosen || !container) {
            co_return;
        }
        co_await container->notifier(*holder).update(std::move(*chosen));
    }

    QPointer<ProviderContainer> container_;
    const PreferenceHolder<T, P>* holder_;
    Options options_;
    T value_{};
    Subscription subscription_;
};

}  // namespace velqor
