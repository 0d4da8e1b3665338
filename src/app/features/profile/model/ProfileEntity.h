#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "core/model/ProfileType.h"
#include "features/profile/model/LocalProfileEntity.h"
#include "features/profile/model/RemoteProfileEntity.h"

namespace velqor {

// One saved proxy configuration: a closed union of a remote (subscription)
// and a local (pasted) profile. The fields both have are read directly; the
// rest through match() or remote(). An immutable value: copies with changes
// exist for the fields the program changes (never id, active or url).
//
// Copies share the one immutable value, so a copy costs no more than a
// pointer's: lists of thousands of profiles are handed between threads and
// kept by several holders. There is no moved-from state (a move copies).
class ProfileEntity {
  public:
    using Variant = std::variant<RemoteProfileEntity, LocalProfileEntity>;

    ProfileEntity(RemoteProfileEntity remote)
        : value_(std::make_shared<const Variant>(std::move(remote))) {}
    ProfileEntity(LocalProfileEntity local)
        : value_(std::make_shared<const Variant>(std::move(local))) {}
    ProfileEntity(const ProfileEntity&) = default;
    ProfileEntity& operator=(const ProfileEntity&) = default;
    ~ProfileEntity() = default;

    const Variant& asVariant() const { return *value_; }
    ProfileType type() const {
        return std::holds_alternative<RemoteProfileEntity>(*value_) ? ProfileType::remote
                                                                    : ProfileType::local;
    }
    // The remote variant, or null for a local profile.
    const RemoteProfileEntity* remote() const {
        return std::get_if<RemoteProfileEntity>(value_.get());
    }
    // The local variant, or null for a remote profile.
    const LocalProfileEntity* local() const {
        return std::get_if<LocalProfileEntity>(value_.get());
    }

    // Calls onRemote or onLocal with the variant; answers what it answers.
    template <typename OnRemote, typename OnLocal>
    decltype(auto) match(OnRemote&& onRemote, OnLocal&& onLocal) const {
        if (const auto* r = remote()) {
            return std::forward<OnRemote>(onRemote)(*r);
        }
        return std::forward<OnLocal>(onLocal)(*local());
    }

    const QString& id() const { return shared(&RemoteProfileEntity::id, &LocalProfileEntity::id); }
    bool active() const {
        return shared(&RemoteProfileEntity::active, &LocalProfileEntity::active);
    }
    const QString& name() const {
        return shared(&RemoteProfileEntity::name, &LocalProfileEntity::name);
    }
    const QDateTime& lastUpdate() const {
        return shared(&RemoteProfileEntity::lastUpdate, &LocalProfileEntity::lastUpdate);
    }
    const std::optional<PopulatedHeaders>& populatedHeaders() const {
        return shared(&RemoteProfileEntity::populatedHeaders,
                      &LocalProfileEntity::populatedHeaders);
    }
    const std::optional<QString>& profileOverride() const {
        return shared(&RemoteProfileEntity::profileOverride, &LocalProfileEntity::profileOverride);
    }
    const std::optional<UserOverride>& userOverride() const {
        return shared(&RemoteProfileEntity::userOverride, &LocalProfileEntity::userOverride);
    }

    ProfileEntity withName(QString name) const;
    ProfileEntity withLastUpdate(QDateTime lastUpdate) const;
    ProfileEntity withPopulatedHeaders(std::optional<PopulatedHeaders> headers) const;
    ProfileEntity withProfileOverride(std::optional<QString> profileOverride) const;
    ProfileEntity withUserOverride(std::optional<UserOverride> userOverride) const;
    // Remote profiles only; a local profile is answered unchanged.
    ProfileEntity withOptions(std::optional<ProfileOptions> options) const;
    ProfileEntity withSubInfo(std::optional<SubscriptionInfo> subInfo) const;

    // The variant's text form ("ProfileEntity.remote(...)"); links redacted.
    QString toString() const {
        return std::visit([](const auto& p) { return p.toString(); }, *value_);
    }

    friend bool operator==(const ProfileEntity& a, const ProfileEntity& b) {
        return a.value_ == b.value_ || *a.value_ == *b.value_;
    }

  private:
    template <typename T>
    const T& shared(T RemoteProfileEntity::*onRemote, T LocalProfileEntity::*onLocal) const {
        if (const auto* r = remote()) {
            return r->*onRemote;
        }
        return local()->*onLocal;
    }

    explicit ProfileEntity(Variant value)
        : value_(std::make_shared<const Variant>(std::move(value))) {}

    // A new value: this one with `change` applied to its variant.
    template <typename F>
    ProfileEntity changed(F change) const {
        Variant copy = *value_;
        std::visit(change, copy);
        return ProfileEntity(std::move(copy));
    }

    std::shared_ptr<const Variant> value_;  // never null
};

size_t qHash(const ProfileEntity& profile, size_t seed = 0);

}  // namespace velqor
