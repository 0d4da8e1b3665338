#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <tl/expected.hpp>

#include "core/error/AnyError.h"
#include "core/logger/Logger.h"
#include "core/preferences/PreferenceConverters.h"
#include "core/preferences/PreferenceTypeName.h"
#include "core/preferences/PreferenceValueText.h"
#include "core/preferences/PreferencesStore.h"
#include "core/utils/IsOptional.h"

namespace velqor {

// One typed preference: a key of the opened store with a value type T, a
// stored type P, a default and optional converters and validator.
//
// Reading never fails: an absent key, a value of another kind, a value its
// converter refuses (warning "error getting preference[<key>]: <error>") or
// one its validator refuses (silently) all give the default, and the stored
// value is left as it is. Writing answers false instead of failing, after the
// warning that says why; removing always completes. Stored forms: text,
// boolean, integer, real, and a list of texts as one text joined with ";". An
// absent stored form (an optional converted to none) removes the key.
//
// A secret entry keeps its value in the secure store; a value still found in
// the plain store is moved there by the first read, and no log line carries
// the value.
//
// Logs on the logger "PreferencesEntry<T, P>". Copies share one state, and
// operations keep it alive while they run.
template <typename T, typename P = T>
class PreferencesEntry {
  public:
    using MapFrom = std::function<tl::expected<T, QString>(const P&)>;
    using MapTo = std::function<P(const T&)>;
    using Validator = std::function<bool(const T&)>;

    struct Options {
        MapFrom mapFrom{};
        MapTo mapTo{};
        Validator validator{};
        bool isSecret = false;
    };

    PreferencesEntry(std::shared_ptr<PreferencesStore> store, QString key, T defaultValue,
                     Options options = {})
        : state_(std::make_shared<const State>(State{std::move(store), std::move(key),
                                                     std::move(defaultValue), std::move(options),
                                                     loggerName()})) {}

    static QString loggerName() {
        return QStringLiteral("PreferencesEntry<%1, %2>")
            .arg(PreferenceTypeName<T>::get(), PreferenceTypeName<P>::get());
    }

    const QString& key() const { return state_->key; }
    const T& defaultValue() const { return state_->defaultValue; }
    bool isSecret() const { return state_->options.isSecret; }
    const std::shared_ptr<PreferencesStore>& store() const { return state_->store; }

    T read() const { return readState(*state_); }

    QCoro::Task<bool> write(T value) const { return writeState(state_, std::move(value)); }

    QCoro::Task<void> remove() const { return removeState(state_); }

  private:
    struct State {
        std::shared_ptr<PreferencesStore> store;
        QString key;
        T defaultValue;
        Options options;
        QString loggerName;

        const Logger& logger() const { return Logger::named(loggerName); }
    };

    static AnyError makeError(QString text) {
        AnyError error;
        error.kind = ErrorKind::other;
        error.text = std::move(text);
        return error;
    }

    static QString describe(std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return QString::fromLocal8Bit(e.what());
        } catch (...) {
            return QStringLiteral("unknown error");
        }
    }

    // Takes a value of type X out of a raw stored value.
    template <typename X>
    static tl::expected<X, QString> fromStored(const PreferencesStore::Value& raw) {
        const auto mismatch = [&raw]() {
            return tl::unexpected(
                QStringLiteral("expected %1 but found %2")
                    .arg(PreferenceTypeName<X>::get(), platform::preferenceKindName(raw)));
        };
        if constexpr (std::is_same_v<X, QStringList>) {
            // Lists are kept as one text joined with ";".
            if (const auto* text = std::get_if<QString>(&raw)) {
                return PreferenceConverters::splitList(*text);
            }
            return tl::unexpected(QStringLiteral("expected String but found %1")
                                      .arg(platform::preferenceKindName(raw)));
        } else if constexpr (std::is_same_v<X, bool> || std::is_same_v<X, double> ||
                             std::is_same_v<X, QString> || std::is_same_v<X, qint64>) {
            if (const auto* typed = std::get_if<X>(&raw)) {
                return *typed;
            }
            return mismatch();
        } else if constexpr (std::is_same_v<X, int>) {
            if (const auto* typed = std::get_if<qint64>(&raw)) {
                if (*typed < std::numeric_limits<int>::min() ||
                    *typed > std::numeric_limits<int>::max()) {
                    return tl::unexpected(QStringLiteral("%1 is out of range").arg(*typed));
                }
                return static_cast<int>(*typed);
            }
            return mismatch();
        } else if constexpr (isOptional<X>) {
            return fromStored<typename X::value_type>(raw).map(
                [](auto value) { return X(std::move(value)); });
        } else {
            return mismatch();
        }
    }

    // What a stored form becomes in the store: a value, or none to remove the key.
    template <typename S>
    static tl::expected<std::optional<PreferencesStore::Value>, QString> toStored(const S& stored) {
        using Value = PreferencesStore::Value;
        if constexpr (std::is_same_v<S, QString>) {
            return Value(stored);
        } else if constexpr (std::is_same_v<S, bool>) {
            return Value(stored);
        } else if constexpr (std::is_same_v<S, int> || std::is_same_v<S, qint64>) {
            return Value(static_cast<qint64>(stored));
        } else if constexpr (std::is_same_v<S, double>) {
            return Value(stored);
        } else if constexpr (std::is_same_v<S, QStringList>) {
            return Value(PreferenceConverters::joinList(stored));
        } else if constexpr (isOptional<S>) {
            if (!stored) {
                return std::optional<Value>{};
            }
            return toStored<typename S::value_type>(*stored);
        } else {
            return tl::unexpected(QStringLiteral("Invalid Type"));
        }
    }

    static T readState(const State& state) {
        const auto& options = state.options;
        try {
            const auto raw = state.store->get(state.key);
            if (options.isSecret && state.store->secretNeedsMove(state.key)) {
                moveSecret(state.store, state.key, state.loggerName);
            }
            if (!raw) {
                return state.defaultValue;
            }
            tl::expected<T, QString> value = options.mapFrom
                                                 ? fromStored<P>(*raw).and_then(options.mapFrom)
                                                 : fromStored<T>(*raw);
            if (!value) {
                auto text = value.error();
                if (options.isSecret) {
                    text = QStringLiteral("the stored value does not convert");
                }
                failRead(state, text);
                return state.defaultValue;
            }
            if (options.validator && !options.validator(*value)) {
                return state.defaultValue;
            }
            return std::move(*value);
        } catch (...) {
            failRead(state, describe(std::current_exception()));
            return state.defaultValue;
        }
    }

    static void failRead(const State& state, const QString& text) {
        state.logger().warning(
            QStringLiteral("error getting preference[%1]: %2").arg(state.key, text),
            makeError(text));
    }

    static QCoro::Task<bool> writeState(std::shared_ptr<const State> state, T value) {
        const auto& options = state->options;
        const auto typeName = PreferenceTypeName<T>::get();
        tl::expected<std::optional<PreferencesStore::Value>, QString> stored;
        try {
            QString storedText;
            if (options.mapTo) {
                const P mapped = options.mapTo(value);
                storedText = PreferenceValueText<P>::of(mapped);
                stored = toStored<P>(mapped);
            } else {
                storedText = PreferenceValueText<T>::of(value);
                stored = toStored<T>(value);
            }
            if (options.isSecret) {
                state->logger().debug(
                    QStringLiteral("updating preference [%1](%2)").arg(state->key, typeName));
            } else {
                state->logger().debug(QStringLiteral("updating preference [%1](%2) to [%3]")
                                          .arg(state->key, typeName, storedText));
            }
            if (options.validator && !options.validator(value)) {
                if (options.isSecret) {
                    state->logger().warning(QStringLiteral("invalid value for preference [%1](%2)")
                                                .arg(state->key, typeName));
                } else {
                    state->logger().warning(
                        QStringLiteral("invalid value [%1] for preference [%2](%3)")
                            .arg(PreferenceValueText<T>::of(value), state->key, typeName));
                }
                co_return false;
            }
            if (stored && options.isSecret && *stored &&
                !std::holds_alternative<QString>(**stored)) {
                stored = tl::unexpected(QStringLiteral("Invalid Type"));
            }
        } catch (...) {
            stored = tl::unexpected(describe(std::current_exception()));
        }
        if (!stored) {
            failWrite(*state, stored.error());
            co_return false;
        }
        // Not one conditional expression: GCC 12 mishandles the temporaries
        // of a conditional whose branches suspend.
        std::optional<PreferencesStore::Result> result;
        if (*stored) {
            result = co_await state->store->set(state->key, std::move(**stored));
        } else {
            result = co_await state->store->remove(state->key);
        }
        if (!*result) {
            failWrite(*state, result->error().text);
            co_return false;
        }
        co_return true;
    }

    static void failWrite(const State& state, const QString& text) {
        state.logger().warning(
            QStringLiteral("error updating preference[%1]: %2").arg(state.key, text),
            makeError(text));
    }

    static QCoro::Task<void> removeState(std::shared_ptr<const State> state) {
        const auto result = co_await state->store->remove(state->key);
        if (!result) {
            state->logger().warning(QStringLiteral("error removing preference[%1]: %2")
                                        .arg(state->key, result.error().text),
                                    result.error());
        }
    }

    // Runs on its own; the read that started it does not wait for it.
    static QCoro::Task<void> moveSecret(std::shared_ptr<PreferencesStore> store, QString key,
                                        QString loggerName) {
        try {
            const auto result = co_await store->moveSecretToSecureStore(key);
            if (!result) {
                Logger::named(loggerName)
                    .warning(QStringLiteral("error moving preference[%1] to the secure store: %2")
                                 .arg(key, result.error().text),
                             result.error());
            }
        } catch (...) {
            Logger::named(loggerName)
                .warning(
                    QStringLiteral("error moving preference[%1] to the secure store").arg(key));
        }
    }

    std::shared_ptr<const State> state_;
};

}  // namespace velqor
