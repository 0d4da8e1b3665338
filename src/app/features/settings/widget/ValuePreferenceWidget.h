#pragma once

#include <QPointer>
#include <functional>
#include <optional>

#include "core/async/FireAndForget.h"
#include "core/async/Subscription.h"
#include "core/preferences/PreferenceHolder.h"
#include "core/state/ProviderContainer.h"
#include "features/common/model/SettingInputRules.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/settings/widget/PreferenceTile.h"

namespace velqor {

// A row that shows one preference and edits it through the setting input
// dialog. Subtitle: presentValue(value), else the value's text form. A tap
// opens the dialog with the value, the initial-text function, the validator,
// the converter, the preference's reset and suggestions and `digitsOnly`; a
// value the dialog gives back is written through the preference's notifier.
template <typename T, typename P = T>
class ValuePreferenceWidget : public PreferenceTile {
  public:
    struct Options {
        QString title{};
        QString icon{};
        std::function<std::optional<QString>(const T&)> presentValue{};
        std::function<std::optional<QString>(const T&)> formatInputValue{};
        std::function<bool(const QString&)> validateInput{};
        std::function<std::optional<T>(const QString&)> inputToValue{};
        bool digitsOnly = false;
    };

    ValuePreferenceWidget(ProviderContainer& container, const PreferenceHolder<T, P>& holder,
                          Options options, QObject* parent = nullptr)
        : PreferenceTile(QStringLiteral("value"), options.title, options.icon, parent),
          container_(&container),
          holder_(&holder),
          options_(std::move(options)) {
        subscription_ = container.listen(
            holder,
            [this](const auto&, const T& next) {
                value_ = next;
                setSubtitle(present(next));
            },
            true);
    }

    const T& value() const { return value_; }

  protected:
    QCoro::Task<void> onTap() override {
        return edit(container_, holder_, options_, value_, title());
    }

  private:
    QString present(const T& value) const {
        if (options_.presentValue) {
            if (auto text = options_.presentValue(value)) {
                return *text;
            }
        }
        return SettingInputRules::textOf(value);
    }

    static QCoro::Task<void> edit(QPointer<ProviderContainer> container,
                                  const PreferenceHolder<T, P>* holder, Options options, T value,
                                  QString title) {
        if (!container) {
            co_return;
        }
        SettingInputOptions<T> input{
            .title = std::move(title),
            .initialValue = std::move(value),
            .mapTo = options.inputToValue,
            .validator = options.validateInput,
            .valueFormatter = options.formatInputValue,
            .onReset =
                [container, holder] {
                    if (container) {
                        fireAndForget(container->notifier(*holder).reset(), "preference reset");
                    }
                },
            .digitsOnly = options.digitsOnly,
            .possibleValues = container->notifier(*holder).possibleValues()};
        auto& dialogs = container->notifier(dialogNotifierProvider);
        auto result = co_await dialogs.template showSettingInput<T>(std::move(input));
        if (!result || !container) {
            co_return;
        }
        co_await container->notifier(*holder).update(std::move(*result));
    }

    QPointer<ProviderContainer> container_;
    const PreferenceHolder<T, P>* holder_;
    Options options_;
    T value_{};
    Subscription subscription_;
};

}  // namespace velqor
