#pragma once

#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include "core/localization/AppLocale.h"

namespace velqor::testing {

// The character rules of a locale's script, checked on every text of its
// table file: plain texts, templates, plural forms, the pieces of composed and
// rich entries and link texts. `sameAsEnglish` names the plain keys that keep
// the English text (they need no letter of the locale's script). Returns one
// line per problem ("key: rule"); a locale without rules is itself a problem.
QStringList lintLocaleTable(AppLocale locale, const QJsonObject& table,
                            const QSet<QString>& sameAsEnglish);

// Whether every character outside ASCII has a code in the legacy Chinese
// character set ("GB2312", "Big5"), by ICU's converter of that name.
bool encodableIn(const char* charset, const QString& text);

}  // namespace velqor::testing
