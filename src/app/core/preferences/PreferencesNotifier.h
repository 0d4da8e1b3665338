#pragma once

#include <QList>
#include <QPointer>
#include <memory>
#include <optional>

#include "core/preferences/PreferenceDeclaration.h"
#include "core/preferences/PreferencesEntry.h"
#include "core/preferences/PreferencesNotifierBase.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Notifier.h"
#include "core/utils/IsOptional.h"

namespace velqor {

// The holder of one typed preference in the state container: its state is
// the current value, read from its entry at every build. Declare one with
// PreferenceHolder (see there).
//
// A build takes the opened store from preferencesStoreProvider (read, not
// watched; the build fails while the store is not loaded), computes the
// default once (PreferenceDeclaration::defaultFor) and makes a new entry.
//
// `update` writes through the entry and takes the value only when the write
// answers true (watchers are told when the value differs); a refused or
// failed write leaves the state as it was. `reset` removes the key and then
// rebuilds the holder, even when the removal failed. `possibleValues` are
// suggestions for the input dialog, never a restriction.
template <typename T, typename P = T>
class PreferencesNotifier : public Notifier<T, PreferencesNotifierBase> {
  public:
    using Declaration = PreferenceDeclaration<T, P>;

    explicit PreferencesNotifier(Declaration declaration)
        : declaration_(std::make_shared<const Declaration>(std::move(declaration))) {}

    // A kept-alive preference holder's declaration.
    static Declaration create(QString key, T defaultValue, Declaration options = {}) {
        options.key = std::move(key);
        options.defaultValue = std::move(defaultValue);
        options.autoDispose = false;
        return options;
    }
    // A holder discarded when nothing watches it any more: default false, no
    // default function, converters, validator or suggestions.
    static Declaration createAutoDispose(QString key) {
        Declaration declaration;
        declaration.key = std::move(key);
        declaration.defaultValue = T(false);
        declaration.autoDispose = true;
        return declaration;
    }

    const Declaration& declaration() const { return *declaration_; }
    // The entry of the current build (none before the first build).
    const std::optional<PreferencesEntry<T, P>>& entry() const { return entry_; }
    const std::optional<QList<T>>& possibleValues() const { return declaration_->possibleValues; }

    QString key() const override { return declaration_->key; }
    QVariant variantValue() const override {
        const auto& state = this->currentState();
        return state ? toVariant(*state) : QVariant();
    }

    QCoro::Task<void> update(T value) {
        QPointer<PreferencesNotifier> self(this);
        const auto entry = requireEntry();
        const bool written = co_await entry.write(value);
        if (!self || !written) {
            co_return;
        }
        self->setState(std::move(value));
    }

    QCoro::Task<void> reset() {
        QPointer<PreferencesNotifier> self(this);
        const auto entry = requireEntry();
        co_await entry.remove();
        if (!self) {
            co_return;
        }
        self->ref().invalidateSelf();
    }

  protected:
    T build() override {
        const Ref ref = this->ref();
        auto store = loadedPreferencesStore(ref, QStringLiteral("preference [%1]").arg(key()));
        entry_.emplace(declaration_->entry(std::move(store), declaration_->defaultFor(ref)));
        return entry_->read();
    }

  private:
    PreferencesEntry<T, P> requireEntry() const {
        if (!entry_) {
            throw std::logic_error("the preference holder has not been built");
        }
        return *entry_;
    }

    template <typename X>
    static QVariant toVariant(const X& value) {
        if constexpr (NamedEnum<X>) {
            return enumName(value);
        } else if constexpr (isOptional<X>) {
            return value ? toVariant(*value) : QVariant();
        } else if constexpr (std::is_same_v<X, qint64> || std::is_same_v<X, int> ||
                             std::is_same_v<X, bool> || std::is_same_v<X, double> ||
                             std::is_same_v<X, QString> || std::is_same_v<X, QStringList> ||
                             std::is_same_v<X, QSizeF> || std::is_same_v<X, QPointF> ||
                             std::is_same_v<X, QDateTime>) {
            return QVariant::fromValue(value);
        } else {
            return PreferenceValueText<X>::of(value);
        }
    }

    std::shared_ptr<const Declaration> declaration_;
    std::optional<PreferencesEntry<T, P>> entry_;
};

}  // namespace velqor
