/*
 * Checks the translated texts of one locale's table against the spelling and punctuation rules of
 * that language and returns the breaches as readable messages; an empty list means none was found.
 * The nested table is first flattened into dotted keys with their texts. Each text then passes
 * through the marks forbidden in all languages and after that through the rule function chosen by
 * locale, all of them appending to one list. The rules keep nothing from one text to the next, so
 * the order of texts decides only the order of messages. Exceptions are tied to full keys, so
 * moving an entry in the table means changing its key here too.
 */
#include "LocaleTextLint.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <QJsonArray>
#include <QRegularExpression>
#include <functional>
#include <string>

namespace velqor::testing {

namespace {

// One text of a table and where it stands.
struct LintText {
    QString key;
    QString text;
    // Gates the checks that make sense only for a complete text, such as "has a letter of the
    // language". A piece may rightly be just a Latin name or a space.
    bool wholePlainText = false;  // a plain entry, not a piece of a larger one
};

// Walks an entry of any depth and stores every string it meets under the one key of the entry, so
// several messages can carry the same key. Numbers, booleans and null add nothing.
void lintCollectPieces(const QString& key, const QJsonValue& value, std::vector<LintText>& out) {
    if (value.isString()) {
        out.push_back({key, value.toString(), false});
    } else if (value.isArray()) {
        for (const auto& item : value.toArray()) {
            lintCollectPieces(key, item, out);
        }
    } else if (value.isObject()) {
        const auto object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The values under these two names never reach the rules, so a Latin target in them
            // cannot raise a false report.
            if (it.key() != QLatin1String("@ref") && it.key() != QLatin1String("@link")) {
                lintCollectPieces(key, it.value(), out);
            }
        }
    }
}

// Recurses through the groups and joins the names with dots: {"dialogs": {"newVersion": {"msg":
// "x"}}} yields the key "dialogs.newVersion.msg". The key lists of the rules and sameAsEnglish
// must use this form.
void lintCollectTexts(const QString& prefix, const QJsonObject& group, std::vector<LintText>& out) {
    for (auto it = group.begin(); it != group.end(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix + '.' + it.key();
        if (it.value().isString()) {
            out.push_back({key, it.value().toString(), true});
            continue;
        }
        // A value that is no object becomes an empty one here, has no names and so adds no text.
        const auto object = it.value().toObject();
        bool entry = false;
        for (const auto& name : object.keys()) {
            // One name starting with '@' is enough to make the object an entry; without any it is
            // a group whose names extend the key.
            entry = entry || name.startsWith('@');
        }
        if (entry) {
            lintCollectPieces(key, it.value(), out);
        } else {
            lintCollectTexts(key, object, out);
        }
    }
}

// Covers both the Arabic and the Persian forms, so it answers "is this the script" and not "is
// this the right language". The digits at U+0660 and U+06F0 lie outside both ranges, while
// tatweel, U+0640, lies inside.
bool lintIsArabicLetter(char32_t c) {
    return (c >= 0x0620 && c <= 0x064A) || (c >= 0x066E && c <= 0x06D3);
}

// The unified ideographs and their extension A; Chinese punctuation is not included and has its
// own test.
bool lintIsHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF);
}

bool lintIsAsciiAlnum(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

using LintRule = std::function<void(const LintText&, bool sameAsEnglish, QStringList&)>;

// One arg call fills the three places in a single pass, so a "%1" inside a translated text is
// printed as it stands and not replaced.
void lintReport(QStringList& problems, const LintText& t, const QString& rule) {
    problems << QStringLiteral("%1: %2 [%3]").arg(t.key, rule, t.text);
}

// Characters no translated table holds: direction marks and isolates, the
// zero width joiner, non-breaking spaces and the one-character ellipsis.
void lintCommonRules(const LintText& t, QStringList& problems) {
    // The non-joiner U+200C is left out on purpose of this shared check, since Persian spelling
    // needs it. Each occurrence is reported, with its code padded to four hex digits, as in
    // "U+00a0".
    for (const char32_t c : t.text.toUcs4()) {
        if (c == 0x200D || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
            (c >= 0x2066 && c <= 0x2069) || c == 0x00A0 || c == 0x202F || c == 0x2026) {
            lintReport(problems, t,
                       QStringLiteral("forbidden mark U+%1").arg(uint(c), 4, 16, QChar('0')));
        }
    }
}

void persianRules(const LintText& t, bool same, QStringList& problems) {
    const auto chars = t.text.toUcs4();
    bool letter = false;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        letter = letter || lintIsArabicLetter(c);
        // Both characters also count as letters above, so a text typed with an Arabic keyboard
        // gets this message but not the one about a missing Persian letter.
        if (c == 0x0643 || c == 0x064A) {
            lintReport(problems, t,
                       QStringLiteral("Arabic kaf or yeh instead of keheh or Farsi yeh"));
        }
        if (c == '?' || c == ',' || c == ';' || c == '"' || c == 0x201C || c == 0x201D) {
            lintReport(problems, t, QStringLiteral("ASCII or curly punctuation"));
        }
        if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) {
            lintReport(problems, t, QStringLiteral("non-ASCII digit"));
        }
        // The index tests come first and keep the neighbour reads inside the text. Both neighbours
        // must be letters of the Arabic script, so a non-joiner between a Latin word and its
        // Persian ending is reported as well.
        if (c == 0x200C && (i == 0 || i + 1 == chars.size() || !lintIsArabicLetter(chars[i - 1]) ||
                            !lintIsArabicLetter(chars[i + 1]))) {
            lintReport(problems, t, QStringLiteral("non-joiner outside a word"));
        }
    }
    // The plural ending "ها" (also with the linking "ی": "های") is written
    // apart from its stem by a non-joiner, never joined to it ("پروکسیها").
    static const QRegularExpression joinedPlural(
        QStringLiteral("[\\x{0621}-\\x{064A}\\x{067E}-\\x{06CC}]{2,}"
                       "\\x{0647}\\x{0627}\\x{06CC}?(?![\\x{0621}-\\x{06CC}\\x{200C}])"));
    // A match starts at the first letter of a run, so the captured text is the whole word and can
    // be compared with this list. The word here ends in the same two letters without being a
    // plural. A form with a further "ی" is another string and would need its own entry.
    static const QStringList stemsEndingInHa = {QStringLiteral("تنها")};
    for (auto it = joinedPlural.globalMatch(t.text); it.hasNext();) {
        const QString word = it.next().captured();
        if (!stemsEndingInHa.contains(word)) {
            lintReport(problems, t, QStringLiteral("plural ending without the non-joiner"));
        }
    }
    // Only the totals are compared, not the order or nesting, and within one text: a pair split
    // over two pieces is reported in both.
    if (t.text.count(QChar(0x00AB)) != t.text.count(QChar(0x00BB))) {
        lintReport(problems, t, QStringLiteral("unbalanced guillemets"));
    }
    // Catches entries left untranslated. Those listed as equal to English are let through, and
    // pieces are not asked.
    if (t.wholePlainText && !same && !letter) {
        lintReport(problems, t, QStringLiteral("no Persian letter"));
    }
}

void russianRules(const LintText& t, bool same, QStringList& problems) {
    bool cyrillic = false;
    for (const char32_t c : t.text.toUcs4()) {
        // The range runs from А to я and leaves out Ё and ё, which sit apart at U+0401 and U+0451
        // and are reported just below.
        cyrillic = cyrillic || (c >= 0x0410 && c <= 0x044F);
        if (c == 0x0401 || c == 0x0451) {
            lintReport(problems, t, QStringLiteral("yo"));
        }
        if (c == 0x00AB || c == 0x00BB || c == 0x201C || c == 0x201D || c == 0x201E) {
            lintReport(problems, t, QStringLiteral("typographic quotes"));
        }
        if (c == 0x2013) {
            lintReport(problems, t, QStringLiteral("en dash"));
        }
    }
    // This key must have exactly one em dash, so losing it is reported as much as adding one to
    // any other text.
    const bool dashed = t.key == QLatin1String("dialogs.noActiveProfile.msg");
    if (t.text.count(QChar(0x2014)) != (dashed ? 1 : 0)) {
        lintReport(problems, t, QStringLiteral("em dash count"));
    }
    if (t.text.contains(QLatin1String(" :")) || t.text.contains(QLatin1String(" ?"))) {
        lintReport(problems, t, QStringLiteral("space before a colon or question mark"));
    }
    if (t.wholePlainText && !same && !cyrillic) {
        lintReport(problems, t, QStringLiteral("no Cyrillic letter"));
    }
}

// Latin scripts: which characters a table may hold beyond ASCII, apart from
// the heart of the credits line.
void lintLatinCharacters(const LintText& t, char32_t highest, QStringList& problems) {
    // The limit is inclusive: 0xFF admits accented Latin-1 letters, 0x7F admits plain ASCII alone.
    // The heart may be followed by U+FE0F, the selector for its emoji form, so both are excepted.
    const bool credits = t.key == QLatin1String("intro.info");
    for (const char32_t c : t.text.toUcs4()) {
        if (c > highest && !(credits && (c == 0x2764 || c == 0xFE0F))) {
            lintReport(
                problems, t,
                QStringLiteral("character U+%1 outside the set").arg(uint(c), 4, 16, QChar('0')));
        }
        // Guillemets lie below 0xFF and would pass the limit above, hence the explicit list. A
        // curly quote under the same limit breaks both tests and gives two messages.
        if (c == 0x201C || c == 0x201D || c == 0x201E || c == 0x00AB || c == 0x00BB ||
            c == 0x2018 || c == 0x2019) {
            lintReport(problems, t, QStringLiteral("typographic quote or apostrophe"));
        }
    }
    // Parity is taken per text, so a piece has to close the quotes it opens.
    if (t.text.count('"') % 2 != 0) {
        lintReport(problems, t, QStringLiteral("unbalanced quotes"));
    }
    if (t.text.contains(QLatin1String("  "))) {
        lintReport(problems, t, QStringLiteral("double space"));
    }
    if (t.text.contains('!')) {
        lintReport(problems, t, QStringLiteral("exclamation mark"));
    }
}

// The texts that ask a question; no other text holds a question mark.
void spanishRules(const LintText& t, bool, QStringList& problems) {
    lintLatinCharacters(t, 0xFF, problems);
    static const QSet<QString> questions = {
        QStringLiteral("pages.settings.routing.perAppProxy.options.import.msg"),
        QStringLiteral("pages.settings.routing.routeRule.rule.ruleChangedMsg"),
        QStringLiteral("dialogs.newVersion.msg"),
        QStringLiteral("dialogs.confirmation.settings.import.msg"),
        QStringLiteral("dialogs.confirmation.profile.delete.msg"),
        QStringLiteral("dialogs.confirmation.perAppProxy.import.msg"),
        QStringLiteral("dialogs.noActiveProfile.msg"),
        QStringLiteral("dialogs.windowClosing.alertMessage"),
        QStringLiteral("dialogs.confirmation.routeRule.delete.msg"),
    };
    // "¿Continuar?" gives 1 and 1 and passes; "Continuar?" gives 0 and 1. An inverted mark alone
    // is caught here too, as 1 and 0.
    const qsizetype opened = t.text.count(QChar(0x00BF));
    const qsizetype closed = t.text.count('?');
    if (opened != closed) {
        lintReport(problems, t, QStringLiteral("question not opened with an inverted mark"));
    }
    // A new Spanish text that asks something must have its key added to the set, or it is reported
    // even when both marks are right.
    if (closed > 0 && !questions.contains(t.key)) {
        lintReport(problems, t, QStringLiteral("question outside the asking texts"));
    }
    if (t.text.contains(QChar(0x00A1)) || t.text.contains('\'')) {
        lintReport(problems, t, QStringLiteral("inverted exclamation mark or apostrophe"));
    }
    if (t.text.contains(QLatin1String(" :")) || t.text.contains(QLatin1String(" ?"))) {
        lintReport(problems, t, QStringLiteral("space before a colon or question mark"));
    }
}

// The reverse of the other Latin rules: French wants the space before these marks. It must be the
// ordinary one, because the shared check already rejects U+00A0 and U+202F. The straight
// apostrophe stays allowed.
void frenchRules(const LintText& t, bool, QStringList& problems) {
    lintLatinCharacters(t, 0xFF, problems);
    const auto chars = t.text.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        // Zero stands for "no neighbour" at either end. A colon closing the text therefore counts
        // as one of a sentence, and a mark opening the text has no space before it and is
        // reported.
        const char32_t previous = i > 0 ? chars[i - 1] : 0;
        const char32_t next = i + 1 < chars.size() ? chars[i + 1] : 0;
        // a colon of a sentence, not of an address or a path ("https://", "C:Pro")
        const bool sentenceColon = c == ':' && (next == 0 || next == ' ');
        if ((sentenceColon || c == '?') && previous != ' ') {
            lintReport(problems, t, QStringLiteral("no space before a colon or question mark"));
        }
    }
}

// Indonesian needs no accented letters, so the limit is ASCII and an accent points to a stray
// character or a foreign word.
void indonesianRules(const LintText& t, bool, QStringList& problems) {
    lintLatinCharacters(t, 0x7F, problems);
    if (t.text.contains('\'')) {
        lintReport(problems, t, QStringLiteral("apostrophe"));
    }
    if (t.text.contains(QLatin1String(" :")) || t.text.contains(QLatin1String(" ?"))) {
        lintReport(problems, t, QStringLiteral("space before a colon or question mark"));
    }
}

// Curly quotes belong to this set, so they follow the same spacing rule as the full-width comma in
// the one text where they are allowed.
bool lintIsFullWidthPunctuation(char32_t c) {
    return c == 0xFF0C || c == 0x3002 || c == 0xFF1F || c == 0xFF1A || c == 0xFF1B || c == 0xFF08 ||
           c == 0xFF09 || c == 0x201C || c == 0x201D || c == 0x3001;
}

bool lintIsCornerBracket(char32_t c) {
    return c == 0x300C || c == 0x300D;
}

// Simplified and traditional Chinese share their spacing and punctuation
// rules; they differ in the character set and in how a term is quoted (ASCII
// quotes set off by spaces against corner brackets that touch their words).
void chineseRules(const LintText& t, bool same, QStringList& problems, bool traditional) {
    // A character of the other script form usually has no place in this charset, which is how a
    // traditional character in a simplified text, or the reverse, comes to light.
    if (!traditional && !encodableIn("GB2312", t.text)) {
        lintReport(problems, t, QStringLiteral("outside GB 2312"));
    }
    if (traditional && !encodableIn("Big5", t.text)) {
        lintReport(problems, t, QStringLiteral("outside Big5"));
    }
    const auto chars = t.text.toUcs4();
    bool han = false;
    bool fullWidth = false;
    const bool curlyAllowed =
        !traditional &&
        t.key == QLatin1String("dialogs.confirmation.perAppProxy.shareOnGithub.msg");
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        // Zero after the last character is neither Chinese, Latin nor punctuation, so the end of
        // the text never trips a neighbour test. As every character is paired with its successor,
        // each boundary is examined once.
        const char32_t next = i + 1 < chars.size() ? chars[i + 1] : 0;
        han = han || lintIsHan(c);
        fullWidth = fullWidth || lintIsFullWidthPunctuation(c);
        if (c == ',' || c == '?' || c == ';') {
            lintReport(problems, t, QStringLiteral("ASCII sentence punctuation"));
        }
        if ((c == 0x201C || c == 0x201D) && !curlyAllowed) {
            lintReport(problems, t, QStringLiteral("curly quotes"));
        }
        if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
            (c >= 0xFF41 && c <= 0xFF5A)) {
            lintReport(problems, t, QStringLiteral("full-width letter or digit"));
        }
        // Chinese and Latin or digits apart by one space; the delay unit
        // follows its number directly.
        if ((lintIsHan(c) && lintIsAsciiAlnum(next)) ||
            (lintIsAsciiAlnum(c) && lintIsHan(next) && !t.text.mid(i + 1).startsWith(u"毫秒"))) {
            lintReport(problems, t, QStringLiteral("Chinese next to Latin or digit"));
        }
        if (c == ' ' && (lintIsFullWidthPunctuation(next) ||
                         (i > 0 && lintIsFullWidthPunctuation(chars[i - 1])))) {
            lintReport(problems, t, QStringLiteral("space next to full-width punctuation"));
        }
        if (traditional && c == '"') {
            lintReport(problems, t, QStringLiteral("ASCII quote instead of corner brackets"));
        }
        if (c == ' ' &&
            (lintIsCornerBracket(next) || (i > 0 && lintIsCornerBracket(chars[i - 1])))) {
            lintReport(problems, t, QStringLiteral("space next to a corner bracket"));
        }
        // An ASCII quote is set off from Chinese on its outer side.
        if (c == '"') {
            // Quotes are taken to alternate, so an even number before this one means it opens. In
            // 点击"确定" the first quote has none before it, and its outer neighbour 击 is reported.
            // The second has one before it, and its outer neighbour is the end of the text, which
            // passes.
            const bool opening = t.text.left(i).count('"') % 2 == 0;
            const char32_t outer = opening ? (i > 0 ? chars[i - 1] : 0) : next;
            if (lintIsHan(outer)) {
                lintReport(problems, t, QStringLiteral("quote touching a Chinese character"));
            }
        }
    }
    if (t.text.contains(QLatin1String("  "))) {
        lintReport(problems, t, QStringLiteral("double space"));
    }
    if (t.text.count(QChar(0x300C)) != t.text.count(QChar(0x300D))) {
        lintReport(problems, t, QStringLiteral("unbalanced corner brackets"));
    }
    if (t.wholePlainText) {
        // "IP：" differs from English by its full-width colon alone
        if (!same && !han && !fullWidth) {
            lintReport(problems, t, QStringLiteral("no Chinese character"));
        }
        // Pieces are exempt because a space at their edge may separate them from the neighbouring
        // piece.
        if (t.text.startsWith(' ') || t.text.endsWith(' ')) {
            lintReport(problems, t, QStringLiteral("leading or trailing space"));
        }
    }
}

// Brazilian Portuguese stays within Latin-1; the heart of the credits line is
// the one exception.
void brazilianPortugueseRules(const LintText& t, bool, QStringList& problems) {
    const bool heart = t.key == QLatin1String("intro.info");
    for (const char32_t c : t.text.toUcs4()) {
        if (c > 0xFF && !(heart && (c == 0x2764 || c == 0xFE0F))) {
            lintReport(problems, t,
                       QStringLiteral("outside Latin-1 U+%1").arg(uint(c), 4, 16, QChar('0')));
        }
        // The straight apostrophe is rejected here, although the Latin check shared by Spanish,
        // French and Indonesian lets it pass; this rule does not go through that check.
        if (c == '\'' || c == 0x2018 || c == 0x2019) {
            lintReport(problems, t, QStringLiteral("apostrophe"));
        }
        if (c == 0x201C || c == 0x201D || c == 0x201E || c == 0x00AB || c == 0x00BB) {
            lintReport(problems, t, QStringLiteral("typographic quotes"));
        }
        if (c == '!') {
            lintReport(problems, t, QStringLiteral("exclamation mark"));
        }
    }
    if (t.text.contains(QLatin1String(" :")) || t.text.contains(QLatin1String(" ?"))) {
        lintReport(problems, t, QStringLiteral("space before a colon or question mark"));
    }
}

bool lintIsTurkishLetter(char32_t c) {
    // Holds no ASCII letters, so a caller has to let those through first, as the test for c > 0x7F
    // does.
    static const std::u32string letters = U"çğıöşüÇİŞÜ";
    return letters.find(c) != std::u32string::npos;
}

bool lintIsLowerLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || c == U'ç' || c == U'ğ' || c == U'ı' || c == U'ö' ||
           c == U'ş' || c == U'ü';
}

// Turkish: the letters of its alphabet only, ı and İ as letters of their
// own, and the straight apostrophe only where a suffix follows a word.
void turkishRules(const LintText& t, bool, QStringList& problems) {
    const auto chars = t.text.toUcs4();
    const bool heart = t.key == QLatin1String("intro.info");
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        const char32_t next = i + 1 < chars.size() ? chars[i + 1] : 0;
        if (c > 0x7F && !lintIsTurkishLetter(c) && !(heart && (c == 0x2764 || c == 0xFE0F))) {
            lintReport(problems, t,
                       QStringLiteral("outside the Turkish alphabet U+%1")
                           .arg(uint(c), 4, 16, QChar('0')));
        }
        if (c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D || c == 0x00AB ||
            c == 0x00BB) {
            lintReport(problems, t, QStringLiteral("typographic quote or apostrophe"));
        }
        if (c == '!') {
            lintReport(problems, t, QStringLiteral("exclamation mark"));
        }
        // A word of a link or a template may end a piece: "'nı" opens one.
        if (c == '\'' && (!lintIsLowerLetter(next) ||
                          (i > 0 && (chars[i - 1] == ' ' || chars[i - 1] == '\'')))) {
            lintReport(problems, t, QStringLiteral("apostrophe without a suffix"));
        }
        // ASCII I before a small letter is a Turkish word spelled without İ or ı.
        if (c == 'I' && lintIsLowerLetter(next)) {
            lintReport(problems, t, QStringLiteral("ASCII I in a Turkish word"));
        }
    }
    if (t.text.contains(QLatin1String(" :")) || t.text.contains(QLatin1String(" ?"))) {
        lintReport(problems, t, QStringLiteral("space before a colon or question mark"));
    }
}

// Arabic: Arabic letters without the Persian ones, Western digits, the Arabic
// question mark and comma, and tatweel only where a prefix meets a Latin word.
void arabicRules(const LintText& t, bool same, QStringList& problems) {
    const auto chars = t.text.toUcs4();
    bool letter = false;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        // The Persian letters reported next count here as well, so such a text is not also called
        // one without Arabic letters.
        letter = letter || lintIsArabicLetter(c);
        if (c == 0x06A9 || c == 0x06CC || c == 0x067E || c == 0x0686 || c == 0x0698 ||
            c == 0x06AF) {
            lintReport(problems, t, QStringLiteral("Persian letter"));
        }
        if (c == 0x200C) {
            lintReport(problems, t, QStringLiteral("joiner"));
        }
        if (c == '?' || c == ',' || c == ';') {
            lintReport(problems, t, QStringLiteral("Western question mark, comma or semicolon"));
        }
        if (c == 0x201C || c == 0x201D || c == 0x00AB || c == 0x00BB) {
            lintReport(problems, t, QStringLiteral("typographic quotes"));
        }
        if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) {
            lintReport(problems, t, QStringLiteral("non-ASCII digit"));
        }
        // In "لـ VPN" the tatweel follows a letter and precedes a space, which passes. Two in a
        // row fail at the first, whose successor is no space, and one that ends the text fails
        // too.
        if (c == 0x0640 && (i == 0 || !lintIsArabicLetter(chars[i - 1]) || i + 1 == chars.size() ||
                            chars[i + 1] != ' ')) {
            lintReport(problems, t, QStringLiteral("tatweel outside a prefix"));
        }
    }
    if (t.wholePlainText && !same && !letter) {
        lintReport(problems, t, QStringLiteral("no Arabic letter"));
    }
}

}  // namespace

// Tells whether each character of the text has a code in the charset. ASCII is taken as given, so
// an empty or pure ASCII text passes once the converter is set up.
bool encodableIn(const char* charset, const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charset, &status);
    // An unknown charset name ends here as "not encodable", so every text of that table would be
    // reported instead of silently passing. There is no converter to close yet.
    if (U_FAILURE(status)) {
        return false;
    }
    // By default ICU writes a substitute for a character it cannot convert and reports success.
    // The stop callback turns that case into an error, and the whole check rests on it.
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    bool ok = U_SUCCESS(status);
    // the emoji of the credits line is no Chinese character
    QString checked = text;
    checked.remove(QChar(0x2764)).remove(QChar(0xFE0F));
    for (const QChar c : checked) {
        if (!ok) {
            break;
        }
        if (c.unicode() < 0x80) {
            continue;
        }
        // One UTF-16 unit is converted at a time, so a character stored as a surrogate pair is
        // tried as two lone halves and fails.
        const UChar unit = c.unicode();
        char buffer[8];
        // ICU functions return at once when handed a failed status, so each conversion starts from
        // a fresh one.
        status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(converter);
        ucnv_fromUChars(converter, buffer, sizeof buffer, &unit, 1, &status);
        ok = U_SUCCESS(status);
    }
    ucnv_close(converter);
    return ok;
}

// sameAsEnglish holds the full keys of entries that may equal the English text. It silences only
// the "no letter of this language" checks, so such texts still obey all other rules. The
// Latin-script rules ignore it, since their letters cannot tell a translation from English.
QStringList lintLocaleTable(AppLocale locale, const QJsonObject& table,
                            const QSet<QString>& sameAsEnglish) {
    LintRule rule;
    switch (locale) {
        case AppLocale::fa:
            rule = [](const LintText& t, bool same, QStringList& p) { persianRules(t, same, p); };
            break;
        case AppLocale::ru:
            rule = [](const LintText& t, bool same, QStringList& p) { russianRules(t, same, p); };
            break;
        case AppLocale::zhCn:
            rule = [](const LintText& t, bool same, QStringList& p) {
                chineseRules(t, same, p, false);
            };
            break;
        case AppLocale::zhTw:
            rule = [](const LintText& t, bool same, QStringList& p) {
                chineseRules(t, same, p, true);
            };
            break;
        case AppLocale::es:
            rule = [](const LintText& t, bool same, QStringList& p) { spanishRules(t, same, p); };
            break;
        case AppLocale::fr:
            rule = [](const LintText& t, bool same, QStringList& p) { frenchRules(t, same, p); };
            break;
        case AppLocale::id:
            rule = [](const LintText& t, bool same, QStringList& p) {
                indonesianRules(t, same, p);
            };
            break;
        case AppLocale::ptBr:
            rule = [](const LintText& t, bool same, QStringList& p) {
                brazilianPortugueseRules(t, same, p);
            };
            break;
        case AppLocale::tr:
            rule = [](const LintText& t, bool same, QStringList& p) { turkishRules(t, same, p); };
            break;
        case AppLocale::ar:
            rule = [](const LintText& t, bool same, QStringList& p) { arabicRules(t, same, p); };
            break;
        default:
            // A locale without rules yields a problem instead of an empty list, so a newly added
            // language cannot pass unchecked.
            return {QStringLiteral("no character rules for %1").arg(locale.name())};
    }
    std::vector<LintText> texts;
    lintCollectTexts({}, table, texts);
    QStringList problems;
    // Without this an empty table, or one holding no strings, would skip the loop and look
    // faultless.
    if (texts.empty()) {
        problems << QStringLiteral("empty table");
    }
    for (const auto& t : texts) {
        lintCommonRules(t, problems);
        rule(t, sameAsEnglish.contains(t.key), problems);
    }
    return problems;
}

}  // namespace velqor::testing
