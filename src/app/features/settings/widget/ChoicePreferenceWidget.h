/*
 * Lets the user change a preference by picking from a fixed list in a dialog. The base row follows
 * the preference and shows its text; a tap hands copies of everything needed to a static
 * coroutine, which opens the picker and writes the answer back.
 */
#pragma once

#include <QList>
#include <QPointer>
#include <functional>

#include "features/common/notifier/DialogNotifier.h"
#include "features/settings/widget/PreferenceHolderTile.h"

namespace velqor {

// A row that shows one preference by presentChoice(value) and changes it
// through the setting picker over `choices`; the picked choice is written
// through the preference's notifier, the picker's reset resets it.
template <typename T, typename P = T>
class ChoicePreferenceWidget : public PreferenceHolderTile<T, P> {
  public:
    struct Options {
        QString title{};
        QString icon{};
        QList<T> choices{};
        std::function<QString(const T&)> presentChoice{};
    };

    // The base is initialised before options_, so title, icon and presentChoice are copied out
    // before the options are moved.
    ChoicePreferenceWidget(ProviderContainer& container, const PreferenceHolder<T, P>& holder,
                           Options options, QObject* parent = nullptr)
        : Base(QStringLiteral("choice"), options.title, options.icon, container, holder,
               options.presentChoice, parent),
          options_(std::move(options)) {}

  protected:
    QCoro::Task<void> onTap() override {
        return pick(this->container(), this->holder(), options_, this->value(), this->title());
    }

  private:
    using Base = PreferenceHolderTile<T, P>;

    // Static, with its parameters held by value, because the row may be deleted while the picker
    // is open. The holder is a bare pointer and must outlive the dialog.
    static QCoro::Task<void> pick(QPointer<ProviderContainer> container,
                                  const PreferenceHolder<T, P>* holder, Options options, T value,
                                  QString title) {
        if (!container) {
            co_return;
        }
        auto& dialogs = container->notifier(dialogNotifierProvider);
        auto picking = dialogs.template showSettingPicker<T>(std::move(title), std::move(value),
                                                             options.choices, options.presentChoice,
                                                             Base::resetAction(container, holder));
        auto chosen = co_await std::move(picking);
        // write ignores an empty answer, so a picker closed without a choice changes nothing, and
        // it tests the container again after the wait.
        co_await Base::write(container, holder, std::move(chosen));
    }

    Options options_;
};

}  // namespace velqor
