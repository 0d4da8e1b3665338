/*
 * Checks the static helpers behind a browser sign-in that comes back through a redirect: random
 * texts, the challenge hashed from a verifier, form encoding, reading a query back, trimming
 * outside text and the closing page. The tests call them directly, without a server and with no
 * state shared but the constant alphabet, so their order doesn't matter. Random output is judged
 * by its properties, fixed output mostly by literal results.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "features/account/data/RedirectSignIn.h"

namespace velqor {
namespace {

const QString kAlphabet = QString::fromLatin1(RedirectSignIn::alphabet);

TEST(RedirectSignIn, RandomTextsUseOnlyTheAlphabetAndDiffer) {
    EXPECT_EQ(kAlphabet.size(), RedirectSignIn::alphabetSize);
    // Length 0 must give an empty text, not a failure; 1000 is far longer than the alphabet, so
    // characters have to repeat.
    for (const int length : {0, 1, 24, 64, 1000}) {
        const QString text = RedirectSignIn::randomUrlSafe(length);
        EXPECT_EQ(text.size(), length);
        for (const QChar c : text) {
            EXPECT_TRUE(kAlphabet.contains(c)) << int(c.unicode());
        }
    }
    // Two equal texts of 24 characters are practically impossible by chance; a match would mean a
    // generator that restarts from the same state.
    EXPECT_NE(RedirectSignIn::randomUrlSafe(24), RedirectSignIn::randomUrlSafe(24));
}

// Every character is equally likely. Folding bytes onto the alphabet by
// remainder would make the first 58 characters a third more likely than the
// rest; the bound below is far outside chance (over six standard deviations)
// yet well inside such a bias.
TEST(RedirectSignIn, RandomCharactersAreUniform) {
    constexpr int perCharacter = 2000;
    // A byte has 256 = 3 * 66 + 58 values, so folding would give 58 characters four values each
    // and the last 8 only three. In 132000 draws those 8 would appear about 1547 times, below the
    // lower bound of 1700.
    const QString text = RedirectSignIn::randomUrlSafe(RedirectSignIn::alphabetSize * perCharacter);
    QHash<QChar, int> counts;
    for (const QChar c : text) {
        ++counts[c];
    }
    EXPECT_EQ(counts.size(), RedirectSignIn::alphabetSize);
    for (const QChar c : kAlphabet) {
        // value() yields 0 for a character that never came up, so an absent one fails here too.
        EXPECT_NEAR(counts.value(c), perCharacter, perCharacter * 0.15) << c.toLatin1();
    }
}

TEST(RedirectSignIn, ChallengeIsUnpaddedBase64UrlOfSha256) {
    // The worked example of the PKCE standard.
    EXPECT_EQ(RedirectSignIn::codeChallenge(
                  QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const QString challenge = RedirectSignIn::codeChallenge(RedirectSignIn::randomUrlSafe(64));
    // A SHA-256 digest has 32 bytes, which Base64 writes as 44 characters with one "=" at the end;
    // without the padding 43 remain.
    EXPECT_EQ(challenge.size(), 43);
    EXPECT_FALSE(challenge.contains(QLatin1Char('=')));
}

TEST(RedirectSignIn, FormEncodingKeepsOnlyUnreservedCharacters) {
    struct Case {
        QString value;
        QByteArray encoded;
    };
    // A space becomes "+", so a literal "+" has to become %2B or the two could not be told apart.
    // Other characters are escaped byte by byte in UTF-8: U+00E9 gives C3 A9.
    const Case cases[] = {
        {QStringLiteral("AZaz09-._~"), "AZaz09-._~"},
        {QStringLiteral("openid email"), "openid+email"},
        {QStringLiteral("http://127.0.0.1:8080"), "http%3A%2F%2F127.0.0.1%3A8080"},
        {QStringLiteral("a+b&c=d?e#f%"), "a%2Bb%26c%3Dd%3Fe%23f%25"},
        {QStringLiteral("\u00e9\u2192"), "%C3%A9%E2%86%92"},
        {QString(), ""},
    };
    for (const auto& [value, encoded] : cases) {
        EXPECT_EQ(RedirectSignIn::formEncode({{QStringLiteral("k"), value}}), "k=" + encoded)
            << value.toStdString();
    }
    // The pairs keep the order they were given in; "b" before "a" would expose sorting.
    EXPECT_EQ(RedirectSignIn::formEncode({{QStringLiteral("b"), QStringLiteral("1")},
                                          {QStringLiteral("a"), QStringLiteral("2")}}),
              "b=1&a=2");
}

TEST(RedirectSignIn, QueryOfDecodesTheRequestTarget) {
    using Pairs = QList<QPair<QString, QString>>;
    struct Case {
        QByteArray target;
        Pairs pairs;
    };
    // Both "+" and %20 read as a space. A name without "=" gets an empty value, an empty name is
    // kept, the empty piece between two "&" is dropped, and the query ends at "#".
    const Case cases[] = {
        {"/", {}},
        {"/?", {}},
        {"/?code=4%2F0A&state=xy", {{"code", "4/0A"}, {"state", "xy"}}},
        {"/?error_description=The+user%20said+no", {{"error_description", "The user said no"}}},
        {"/?flag&=v&&a=", {{"flag", ""}, {"", "v"}, {"a", ""}}},
        {"/cb?x=1#frag=2", {{"x", "1"}}},
        {"/?e=%C3%A9", {{"e", QStringLiteral("\u00e9")}}},
    };
    for (const auto& [target, pairs] : cases) {
        EXPECT_EQ(RedirectSignIn::queryOf(target), pairs) << target.constData();
    }
}

TEST(RedirectSignIn, OutsideTextIsPlainAndShort) {
    // The newline, the tab and U+202E, which reverses the direction of the text after it, each
    // turn into one space.
    EXPECT_EQ(RedirectSignIn::outsideText(QStringLiteral("a\nb\tc\u202ed")),
              QStringLiteral("a b c d"));
    EXPECT_EQ(RedirectSignIn::outsideText(QString(500, QLatin1Char('x'))).size(),
              RedirectSignIn::maxOutsideTextLength);
}

TEST(RedirectSignIn, ResultPageIsTheStaticPageForEachOutcome) {
    const QByteArray success = RedirectSignIn::resultPage(true);
    const QByteArray failure = RedirectSignIn::resultPage(false);
    for (const QByteArray& page : {success, failure}) {
        EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
        EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">"));
        EXPECT_TRUE(page.contains("<title>Velqor</title>"));
        EXPECT_EQ(page.count("<h2>"), 1);
        EXPECT_TRUE(page.contains("<h2>Velqor</h2>"));
        EXPECT_EQ(page.count("<p>"), 1);
        for (const char* style : {"sans-serif", "text-align: center", "64px", "color: #1E3A5F",
                                  "background: #f5f7fb", "p { color: #334; }"}) {
            EXPECT_TRUE(page.contains(style)) << style;
        }
    }
    EXPECT_TRUE(
        success.contains("<p>Sign-in complete. You can close this tab and return to the app.</p>"));
    EXPECT_TRUE(failure.contains("<p>Sign-in failed. Return to the app and try again.</p>"));
}

}  // namespace
}  // namespace velqor
