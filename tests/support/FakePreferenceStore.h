/*
 * Holds preferences in a map and answers each operation from it without suspending. `failOpen`
 * governs open alone, while set, remove, clear and keepCopy share `failWrites`, which leaves both
 * the values and the copies untouched. Lookups do not depend on open, so a test can fill `values`
 * beforehand.
 */
#pragma once

#include <QMap>

#include "platform/preferences/PreferenceStore.h"

namespace velqor::testing {

// An in-memory preference store whose writes can be made to fail.
class FakePreferenceStore : public platform::PreferenceStore {
  public:
    QCoro::Task<tl::expected<QStringList, QString>> open() override {
        ++opens;
        if (failOpen) {
            co_return tl::unexpected(QStringLiteral("cannot open the store"));
        }
        // A successful open only hands back the notes; it neither loads nor resets `values`.
        co_return openNotes;
    }

    std::optional<platform::PreferenceValue> get(const QString& key) const override {
        const auto it = values.constFind(key);
        if (it == values.constEnd()) {
            return std::nullopt;
        }
        return *it;
    }

    // QMap yields its keys in ascending order, whatever order they were written in.
    QStringList keys() const override { return values.keys(); }

    QCoro::Task<Result> set(QString key, platform::PreferenceValue value) override {
        // Counted before the failure check, so `writes` includes failed attempts; `removals` works
        // the same way.
        ++writes;
        if (failWrites) {
            co_return tl::unexpected(QStringLiteral("disk full"));
        }
        values.insert(key, std::move(value));
        co_return Result{};
    }

    QCoro::Task<Result> remove(QString key) override {
        ++removals;
        if (failWrites) {
            co_return tl::unexpected(QStringLiteral("disk full"));
        }
        values.remove(key);
        co_return Result{};
    }

    QCoro::Task<Result> clear() override {
        if (failWrites) {
            co_return tl::unexpected(QStringLiteral("disk full"));
        }
        values.clear();
        co_return Result{};
    }

    QCoro::Task<tl::expected<QString, QString>> keepCopy(QString suffix) override {
        if (failWrites) {
            co_return tl::unexpected(QStringLiteral("disk full"));
        }
        // Stores a snapshot that later changes to `values` do not reach. Reusing a suffix replaces
        // the earlier copy, and the suffix "bak" answers "memory.bak".
        copies.insert(suffix, values);
        co_return QStringLiteral("memory.") + suffix;
    }

    QMap<QString, platform::PreferenceValue> values;
    // The copies kept, by suffix.
    QMap<QString, QMap<QString, platform::PreferenceValue>> copies;
    QStringList openNotes;
    bool failOpen = false;
    bool failWrites = false;
    int opens = 0;
    int writes = 0;
    int removals = 0;
};

}  // namespace velqor::testing
