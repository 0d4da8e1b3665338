#pragma once

#include <QList>
#include <QPointer>
#include <optional>

#include "core/preferences/PreferencesEntry.h"
#include "core/preferences/PreferencesNotifierBase.h"
#include "core/utils/IsOptional.h"

namespace velqor {

template <typename T, typename P>
struct PreferenceDeclaration;

// The observable holder of one typed preference: its state is the current
// value, read from its entry when built.
//
// `update` writes through the entry and takes the value only when the write
// answers true (then `changed` is emitted if the value differs); a refused or
// failed write leaves the state as it was. `reset` removes the key and then
// has the holder rebuilt through its invalidate hook; without a hook it
// re-reads the store itself. `possibleValues` are suggestions for the input
// dialog, never a restriction.
template <typename T, typename P = T>
class PreferencesNotifier : public PreferencesNotifierBase {
  public:
    using Declaration = PreferenceDeclaration<T, P>;

    explicit PreferencesNotifier(PreferencesEntry<T, P> entry,
                                 std::optional<QList<T>> possibleValues = std::nullopt,
                                 QObject* parent = nullptr)
        : PreferencesNotifierBase(parent),
          entry_(std::move(entry)),
          possibleValues_(std::move(possibleValues)),
          state_(entry_.read()) {}

    // A kept-alive preference holder (see PreferenceDeclaration).
    static Declaration create(QString key, T defaultValue, Declaration options = {});
    // A holder discarded when nothing watches it any more: default false, no
    // converters, validator or suggestions.
    static Declaration createAutoDispose(QString key);

    const T& state() const { return state_; }
    const PreferencesEntry<T, P>& entry() const { return entry_; }
    const std::optional<QList<T>>& possibleValues() const { return possibleValues_; }

    QString key() const override { return entry_.key(); }
    QVariant variantValue() const override { return toVariant(state_); }

    QCoro::Task<void> update(T value) {
        QPointer<PreferencesNotifier> self(this);
        const auto entry = entry_;
        const bool written = co_await entry.write(value);
        if (!self || !written) {
            co_return;
        }
        setState(std::move(value));
    }

    QCoro::Task<void> reset() {
        QPointer<PreferencesNotifier> self(this);
        const auto entry = entry_;
        co_await entry.remove();
        if (!self) {
            co_return;
        }
        if (!invalidateSelf()) {
            setState(entry.read());
        }
    }

  private:
    void setState(T value) {
        if constexpr (std::equality_comparable<T>) {
            if (value == state_) {
                return;
            }
        }
        state_ = std::move(value);
        emit changed();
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

    PreferencesEntry<T, P> entry_;
    std::optional<QList<T>> possibleValues_;
    T state_;
};

}  // namespace velqor

#include "core/preferences/PreferenceDeclaration.h"
