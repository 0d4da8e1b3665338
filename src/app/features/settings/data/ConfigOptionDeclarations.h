#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>

#include "core/model/OptionalRange.h"
#include "core/preferences/PreferenceDeclaration.h"
#include "core/preferences/PreferenceForm.h"
#include "core/preferences/PreferencesNotifier.h"
#include "core/utils/EnumKeys.h"
#include "core/utils/EnumNames.h"
#include "features/settings/data/ConfigOptionConverters.h"
#include "features/settings/model/ServiceMode.h"

namespace velqor {

// The kinds of core option, each a preference declaration with its stored
// form and check (see ConfigOptionConverters). The option table
// (ConfigOptionTable.h) declares every option through these.
class ConfigOptionDeclarations {
  public:
    static PreferenceDeclaration<bool> boolean(QString key, bool defaultValue);
    static PreferenceDeclaration<int> integer(QString key, int defaultValue);
    // An integer that must be a port (1 to 65535): a stored value outside
    // reads as the default, a written one is refused.
    static PreferenceDeclaration<int> port(QString key, int defaultValue);
    static PreferenceDeclaration<QString> text(QString key, QString defaultValue,
                                               QList<QString> suggestions = {});
    // A text that must not be blank.
    static PreferenceDeclaration<QString> notBlankText(QString key, QString defaultValue,
                                                       QList<QString> suggestions);
    // A text that must be a URL.
    static PreferenceDeclaration<QString> url(QString key, QString defaultValue,
                                              QList<QString> suggestions);
    // A credential kept in the secure store (its key must be one of
    // SecretPreferenceKeys), empty by default; its value is never logged.
    static PreferenceDeclaration<QString> secretText(QString key);
    // A list of texts, stored joined with ";".
    static PreferenceDeclaration<QStringList> textList(QString key, QStringList defaultValue = {});
    // A range stored as its text; the empty text reads as the unset range
    // only with `allowEmpty` (otherwise it reads as the default).
    static PreferenceDeclaration<OptionalRange, QString> range(QString key,
                                                               OptionalRange defaultValue,
                                                               bool allowEmpty);
    // A duration stored as its whole number of seconds.
    static PreferenceDeclaration<std::chrono::microseconds, qint64> duration(
        QString key, std::chrono::microseconds defaultValue);
    // "service-mode": stored by key text; an unknown text reads as
    // `systemProxy` without a warning.
    static PreferenceDeclaration<ServiceMode, QString> serviceMode();
    // "direct-dns-address": not blank; its default is computed from the
    // region when the holder is built: "223.5.5.5" for `cn`, else "1.1.1.1".
    static PreferenceDeclaration<QString> directDnsAddress();

    // An enumeration stored by its key text.
    template <KeyedEnum E>
    static PreferenceDeclaration<E, QString> byKey(QString key, E defaultValue) {
        return PreferencesNotifier<E, QString>::create(
            std::move(key), defaultValue,
            {.mapFrom = &ConfigOptionConverters::fromKey<E>,
             .mapTo = &ConfigOptionConverters::toKey<E>});
    }

    // An enumeration stored by its name (its PreferenceForm).
    template <NamedEnum E>
    static PreferenceDeclaration<E, QString> byName(QString key, E defaultValue) {
        return preferenceDeclaration(std::move(key), defaultValue);
    }
};

}  // namespace velqor
