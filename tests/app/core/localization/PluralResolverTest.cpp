/*
 * Checks which plural form PluralResolver chooses for a language, a count and the forms a text
 * supplies. The language tests are tables of cases run through expectChoices(), covering the rule
 * of the language, the step down to another form when the wanted one is not supplied, and the
 * empty result when nothing fits. The last two tests capture messages to separate languages with
 * their own rule, which stay silent, from those on the fallback rule, which warn.
 */
#include <gtest/gtest.h>

#include "core/localization/PluralResolver.h"
#include "support/MessageCapture.h"

namespace velqor {
namespace {

using C = PluralCategory;

// The category's numeric value is the index into the set; `set{}` starts with all forms absent.
PluralFormSet forms(std::initializer_list<C> supplied) {
    PluralFormSet set{};
    for (auto category : supplied) {
        set[static_cast<size_t>(category)] = true;
    }
    return set;
}

const PluralFormSet kZeroOneOther = forms({C::zero, C::one, C::other});
const PluralFormSet kAll = forms({C::zero, C::one, C::two, C::few, C::many, C::other});

struct PluralCase {
    const char* language;
    qint64 n;
    PluralFormSet supplied;
    std::optional<C> expected;
};

// Uses EXPECT, so a wrong case does not stop the ones after it, and the message names the language
// and count because the line number is the same for all cases.
void expectChoices(const std::vector<PluralCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(PluralResolver::choose(QString::fromLatin1(c.language), c.n, c.supplied),
                  c.expected)
            << c.language << " n=" << c.n;
    }
}

// A supplied zero form wins for the count 0, and without it English gives other. The same step
// down to other happens for 1 when one is not supplied.
TEST(PluralResolver, EnglishAndSpanish) {
    expectChoices({
        {"en", 0, kZeroOneOther, C::zero},
        {"en", 0, forms({C::one, C::other}), C::other},
        {"en", 1, kZeroOneOther, C::one},
        {"en", 2, kZeroOneOther, C::other},
        {"en", -1, kZeroOneOther, C::other},
        {"en", 1, forms({C::other}), C::other},
        {"en", 5, kAll, C::other},
        {"es", 1, kZeroOneOther, C::one},
        {"es", 11, kZeroOneOther, C::other},
        {"es", 0, kZeroOneOther, C::zero},
    });
}

// Without a zero form, 0 counts as one in French. Whole millions are many whatever their sign, so
// -2000000 is many while 1000001 and -1 are other.
TEST(PluralResolver, French) {
    expectChoices({
        {"fr", 0, kZeroOneOther, C::zero},
        {"fr", 0, forms({C::one, C::other}), C::one},
        {"fr", 0, forms({C::other}), C::other},
        {"fr", 1, kZeroOneOther, C::one},
        {"fr", 2, kZeroOneOther, C::other},
        {"fr", 1000000, kZeroOneOther, C::other},  // no many form supplied
        {"fr", 1000000, kAll, C::many},
        {"fr", -2000000, kAll, C::many},
        {"fr", 1000001, kAll, C::other},
        {"fr", -1, kZeroOneOther, C::other},
    });
}

// The last two digits decide: 21 and 101 end in 1 and give one, 24 gives few, but 11, 12, 14 and
// 111 give many. For 0 without a zero form the answer is other, even though many is supplied.
TEST(PluralResolver, Russian) {
    expectChoices({
        {"ru", 0, kAll, C::zero},
        {"ru", 0, forms({C::one, C::few, C::many, C::other}), C::other},
        {"ru", 1, kAll, C::one},
        {"ru", 21, kAll, C::one},
        {"ru", 101, kAll, C::one},
        {"ru", 11, kAll, C::many},
        {"ru", 2, kAll, C::few},
        {"ru", 24, kAll, C::few},
        {"ru", 12, kAll, C::many},
        {"ru", 14, kAll, C::many},
        {"ru", 5, kAll, C::many},
        {"ru", 10, kAll, C::many},
        {"ru", 111, kAll, C::many},
        {"ru", 2, kZeroOneOther, C::other},  // few not supplied
        {"ru", 5, kZeroOneOther, C::other},  // many not supplied
    });
}

TEST(PluralResolver, OwnRulesWriteNoWarning) {
    testing::MessageCapture capture;
    for (const char* language :
         {"cs", "de", "en", "es", "fr", "it", "ja", "pl", "ru", "sv", "uk", "vi"}) {
        EXPECT_TRUE(PluralResolver::hasOwnRule(QString::fromLatin1(language))) << language;
        // The chosen form is ignored here; the call is made for the warning it might write.
        PluralResolver::choose(QString::fromLatin1(language), 3, kAll);
    }
    EXPECT_TRUE(capture.warnings().isEmpty()) << capture.warnings().join('\n').toStdString();
}

TEST(PluralResolver, FallbackRuleWarnsOnEveryCall) {
    testing::MessageCapture capture;
    expectChoices({
        {"tr", 0, kZeroOneOther, C::zero},
        {"tr", 1, kZeroOneOther, C::one},
        {"tr", 5, kZeroOneOther, C::other},
        {"ar", 2, kAll, C::other},  // never two, few or many
        {"ar", 3, kAll, C::other},
        {"ar", 11, kAll, C::other},
        {"zh", 0, forms({C::other}), C::other},
        {"pt", 1, forms({C::other}), C::other},
        {"fa", 1, forms({C::one}), C::one},
        {"fa", 2, forms({C::one}), std::nullopt},  // nothing suitable: the count's text
        {"id", 0, forms({C::one}), std::nullopt},
    });
    // One warning for each case above, including the two without a result. Adding or removing a
    // case changes this number.
    ASSERT_EQ(capture.warnings().size(), 11);
    EXPECT_TRUE(capture.warnings()[0].contains("[tr]"));
    EXPECT_TRUE(capture.warnings()[0].contains("fallback"));
    EXPECT_TRUE(capture.warnings()[0].contains("PluralResolver"));
    EXPECT_FALSE(PluralResolver::hasOwnRule("tr"));
}

}  // namespace
}  // namespace velqor
