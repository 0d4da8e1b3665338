/*
 * Stands in for profile storage and the core in tests, driven by public fields that a test sets
 * and reads directly. The supported operations return callables that look at those fields when
 * run, not when the operation is called, so a change made in between still counts. They capture
 * this object, which must therefore outlive them. Each result passes through a small static
 * coroutine that takes its arguments by value, so the answer stays valid after the callable is
 * gone.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/async/Completer.h"
#include "features/profile/data/ProfileRepository.h"

namespace velqor::testing {

// A profile repository answering from tables the test fills in: the stored
// profiles, what the core generates (or how it fails), the stored files, and
// the outcome of offlineUpdate, which it records (and, with `holdSaves`,
// keeps open until `releaseSaves()`). Operations the details page does not
// use fail.
class RecordingProfileRepository : public ProfileRepository {
  public:
    struct SaveCall {
        ProfileEntity profile;
        QString content;
    };
    // With `answers`, an id absent from `generated` still fails just as under `fails`; `raises`
    // throws instead of returning a failure.
    enum class Generation { answers, fails, raises };

    QHash<QString, ProfileEntity> profiles;
    std::optional<ProfileFailure> getByIdFailure;
    Generation generation = Generation::answers;
    QHash<QString, QString> generated;
    QHash<QString, QString> raw;
    std::optional<ProfileFailure> saveFailure;
    // Read once per save as it starts: setting it back to false doesn't free saves already held.
    bool holdSaves = false;
    std::vector<SaveCall> saves;

    void releaseSaves() {
        // The list is emptied before anything completes, because completing a save may resume code
        // that starts another one and appends to `openSaves_` during the loop. Such a save stays
        // held for the next release.
        auto open = std::move(openSaves_);
        openSaves_.clear();
        for (auto& save : open) {
            save.complete();
        }
    }
    std::size_t openSaves() const { return openSaves_.size(); }

    DeferredResult<void, ProfileFailure> init() override {
        return [] { return ok(); };
    }
    StreamPtr<Result<std::vector<ProfileEntity>, ProfileFailure>> watchAll(ProfilesSort,
                                                                           SortMode) override {
        throw std::logic_error("not used by the details page");
    }
    DeferredResult<std::optional<ProfileEntity>, ProfileFailure> getById(QString id) override {
        return [this, id] { return answerProfile(findProfile(id)); };
    }
    DeferredResult<QString, ProfileFailure> getRawConfig(QString id) override {
        return [this, id] {
            // Tests for the key, not the text, so a stored empty config is an answer and only an
            // absent id is not found.
            return answerText(raw.contains(id) ? Result<QString, ProfileFailure>(raw.value(id))
                                               : tl::make_unexpected(notFound()));
        };
    }
    DeferredResult<QString, ProfileFailure> generateConfig(QString id) override {
        return [this, id]() -> QCoro::Task<Result<QString, ProfileFailure>> {
            if (generation == Generation::raises) {
                // The lambda is no coroutine, so this leaves the call itself rather than the
                // awaited task.
                throw std::runtime_error("the core went away");
            }
            if (generation == Generation::fails || !generated.contains(id)) {
                return answerText(tl::make_unexpected(ProfileFailure(
                    ProfileInvalidConfigFailure{QStringLiteral("core refused"), std::nullopt})));
            }
            return answerText(generated.value(id));
        };
    }
    DeferredResult<void, ProfileFailure> addLocal(QString) override { return unused(); }
    DeferredResult<void, ProfileFailure> upsertRemote(QString, std::optional<UserOverride>,
                                                      std::optional<CancellationToken>) override {
        return unused();
    }
    DeferredResult<void, ProfileFailure> offlineUpdate(ProfileEntity profile,
                                                       QString content) override {
        return [this, profile, content] {
            // Recorded before any hold or failure, and `profiles` is left as it was. With two held
            // saves, `saves` has 2 entries and `openSaves()` gives 2; after `releaseSaves()` they
            // are 2 and 0.
            saves.push_back({profile, content});
            std::optional<Completer<void>> hold;
            if (holdSaves) {
                hold.emplace();
                // The list's copy is completed while the coroutine awaits the other, so copies of
                // a Completer must share one completion.
                openSaves_.push_back(*hold);
            }
            // `saveFailure` is copied here, so changing it later doesn't alter a save already
            // held.
            return answerSave(std::move(hold), saveFailure);
        };
    }
    DeferredResult<void, ProfileFailure> setAsActive(QString) override { return unused(); }
    DeferredResult<void, ProfileFailure> deleteById(QString, bool) override { return unused(); }

  private:
    static ProfileFailure notFound() { return ProfileFailure(ProfileNotFoundFailure{}); }
    Result<std::optional<ProfileEntity>, ProfileFailure> findProfile(const QString& id) const {
        // A set failure wins over the table for every id. Otherwise an unknown id is a success
        // holding no profile, unlike in getRawConfig, where it is a failure.
        if (getByIdFailure) {
            return tl::make_unexpected(*getByIdFailure);
        }
        const auto found = profiles.constFind(id);
        return found == profiles.constEnd() ? std::optional<ProfileEntity>() : *found;
    }
    static QCoro::Task<Result<void, ProfileFailure>> ok() {
        co_return Result<void, ProfileFailure>();
    }
    static QCoro::Task<Result<std::optional<ProfileEntity>, ProfileFailure>> answerProfile(
        Result<std::optional<ProfileEntity>, ProfileFailure> answer) {
        co_return answer;
    }
    static QCoro::Task<Result<QString, ProfileFailure>> answerText(
        Result<QString, ProfileFailure> answer) {
        co_return answer;
    }
    static QCoro::Task<Result<void, ProfileFailure>> answerSave(
        std::optional<Completer<void>> hold, std::optional<ProfileFailure> failure) {
        // The wait comes before the failure check, so a held save that fails also reports only
        // after its release.
        if (hold) {
            co_await hold->future();
        }
        if (failure) {
            co_return tl::make_unexpected(*failure);
        }
        co_return Result<void, ProfileFailure>();
    }
    // The error is thrown when the returned callable runs, whereas watchAll throws as soon as it
    // is called.
    static DeferredResult<void, ProfileFailure> unused() {
        return []() -> QCoro::Task<Result<void, ProfileFailure>> {
            throw std::logic_error("not used by the details page");
        };
    }

    std::vector<Completer<void>> openSaves_;
};

}  // namespace velqor::testing
