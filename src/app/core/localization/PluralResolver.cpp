/*
 * Picks a plural form in two steps: the language's rule names a category from the count, then that
 * category is checked against the forms the entry supplies, with other as the substitute. Zero is
 * settled before any language rule is asked, because a supplied zero form has priority. Counts
 * with a fraction skip the rules and go straight to other. A language without a rule logs a
 * warning on each call and still gets an answer.
 */
#include "core/localization/PluralResolver.h"

#include <QDebug>
#include <QtGlobal>
#include <cstdlib>

namespace velqor {

namespace {

using C = PluralCategory;

bool has(const PluralFormSet& supplied, C category) {
    return supplied[static_cast<size_t>(category)];
}

// Slavic rule shared by ru and uk.
C eastSlavic(qint64 n) {
    const qint64 a = n < 0 ? -n : n;
    const qint64 m10 = a % 10;
    const qint64 m100 = a % 100;
    // The last two digits are tested along with the last one because the teens break the pattern:
    // 21 and 101 give one, while 11 and 111 fall through to many.
    if (m10 == 1 && m100 != 11) {
        return C::one;
    }
    // 22 to 24 give few, but 12 to 14 are held back here and reach many below.
    if (m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14)) {
        return C::few;
    }
    if (m10 == 0 || (m10 >= 5 && m10 <= 9) || (m100 >= 11 && m100 <= 14)) {
        return C::many;
    }
    return C::other;
}

C polish(qint64 n) {
    const qint64 a = n < 0 ? -n : n;
    const qint64 m10 = a % 10;
    const qint64 m100 = a % 100;
    // Only the number 1 itself is one here, so 21 gives many, unlike in eastSlavic. 22 gives few
    // and 12 gives many.
    if (a == 1) {
        return C::one;
    }
    if (m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14)) {
        return C::few;
    }
    return C::many;
}

// Compares the whole number and not its last digits, so 3 gives few but 23 gives other.
C czech(qint64 n) {
    if (n == 1) {
        return C::one;
    }
    if (n >= 2 && n <= 4) {
        return C::few;
    }
    return C::other;
}

// The rule of a language with a rule of its own, for a non-zero count.
std::optional<C> ownRule(const QString& language, qint64 n) {
    if (language == u"en" || language == u"es" || language == u"de" || language == u"it" ||
        language == u"sv") {
        return n == 1 ? C::one : C::other;
    }
    if (language == u"fr") {
        if (n == 1) {
            return C::one;
        }
        // Exact multiples of a million take many: 2000000 does, 1500000 takes other. Zero would
        // match as well, but choose handles it before calling ownRule.
        return n % 1000000 == 0 ? C::many : C::other;
    }
    if (language == u"ru" || language == u"uk") {
        return eastSlavic(n);
    }
    if (language == u"pl") {
        return polish(n);
    }
    if (language == u"cs") {
        return czech(n);
    }
    if (language == u"ja" || language == u"vi") {
        return C::other;
    }
    return std::nullopt;
}

// With one and other supplied, a chosen few becomes other. If other is absent too, the result is
// empty even when some different form is supplied.
std::optional<C> orOther(const PluralFormSet& supplied, C chosen) {
    if (has(supplied, chosen)) {
        return chosen;
    }
    if (has(supplied, C::other)) {
        return C::other;
    }
    return std::nullopt;
}

void warnPluralFallback(const QString& languageCode) {
    qWarning().noquote() << QStringLiteral(
                                "No plural rule is specified for the language [%1]; add one "
                                "to PluralResolver's rule table to configure it. A fallback "
                                "rule is used now.")
                                .arg(languageCode);
}

}  // namespace

bool PluralResolver::hasOwnRule(const QString& languageCode) {
    // Whether a rule exists depends on the language alone, so any non-zero count would serve as
    // the probe.
    return ownRule(languageCode, 2).has_value();
}

std::optional<PluralCategory> PluralResolver::chooseFractional(const QString& languageCode,
                                                               const PluralFormSet& supplied) {
    if (!hasOwnRule(languageCode)) {
        warnPluralFallback(languageCode);
    }
    return orOther(supplied, C::other);
}

std::optional<PluralCategory> PluralResolver::choose(const QString& languageCode, qint64 n,
                                                     const PluralFormSet& supplied) {
    if (!hasOwnRule(languageCode)) {
        warnPluralFallback(languageCode);
        if (n == 0) {
            return orOther(supplied, C::zero);
        }
        return orOther(supplied, n == 1 ? C::one : C::other);
    }
    if (n == 0) {
        if (has(supplied, C::zero)) {
            return C::zero;
        }
        // French counts zero as singular, so an entry without a zero form shows its one form
        // before other is tried.
        if (languageCode == u"fr" && has(supplied, C::one)) {
            return C::one;
        }
        return orOther(supplied, C::other);
    }
    // The dereference relies on the hasOwnRule check at the top, which has already returned for
    // languages where ownRule gives nothing.
    return orOther(supplied, *ownRule(languageCode, n));
}

}  // namespace velqor
