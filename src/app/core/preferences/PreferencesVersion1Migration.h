#pragma once

#include "core/preferences/PreferencesMigrationStep.h"

namespace velqor {

// Version 0 to 1: rewrites the service mode, IPv6 mode and DNS strategies of
// an earlier layout into the key texts the core options read, moves
// "localDns-port" to "direct-port" and removes keys no longer used. A key of
// the wrong kind fails the step. Logs on "PreferencesVersion1Migration".
class PreferencesVersion1Migration : public PreferencesMigrationStep {
  public:
    using PreferencesMigrationStep::PreferencesMigrationStep;

    QCoro::Task<tl::expected<void, AnyError>> migrate() override;

    static QString mapServiceMode(const QString& stored);
    static QString mapIpv6Mode(const QString& stored);
    static QString mapDomainStrategy(const QString& stored);
};

}  // namespace velqor
