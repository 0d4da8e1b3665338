#pragma once

#include <QPointer>
#include <functional>
#include <optional>

#include "features/common/model/SettingInputRules.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/settings/widget/PreferenceHolderTile.h"

namespace velqor {

// A row that shows one preference and edits it through the setting input
// dialog. Subtitle: presentValue(value), else the value's text form. A tap
// opens the dialog with the value, the initial-text function, the validator,
// the converter, the preference's reset and suggestions and `digitsOnly`; a
// value the dialog gives back is written through the preference's notifier.
template <typename T, typename P = T>
class ValuePreferenceWidget : public PreferenceHolderTile<T, P> {
    using Base = PreferenceHolderTile<T, P>;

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
        : Base(QStringLiteral("value"), options.title, options.icon, container, holder,
               presenter(options.presentValue), parent),
          options_(std::move(options)) {}

  protected:
    QCoro::Task<void> onTap() override {
        return edit(this->container(), this->holder(), options_, this->value(), this->title());
    }

  private:
    static typename Base::Present presenter(
        std::function<std::optional<QString>(const T&)> presentValue) {
        return [presentValue = std::move(presentValue)](const T& value) {
            if (presentValue) {
                if (auto text = presentValue(value)) {
                    return *text;
                }
            }
            return SettingInputRules::textOf(value);
        };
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
            .onReset = Base::resetAction(container, holder),
            .digitsOnly = options.digitsOnly,
            .possibleValues = container->notifier(*holder).possibleValues()};
        auto& dialogs = container->notifier(dialogNotifierProvider);
        auto answer = co_await dialogs.template showSettingInput<T>(std::move(input));
        co_await Base::write(container, holder, std::move(answer));
    }

    Options options_;
};

}  // namespace velqor
