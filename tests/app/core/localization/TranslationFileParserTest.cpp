/*
 * Feeds small JSON tables to TranslationFileParser and checks what it accepts and how it words
 * what it rejects. parseBase turns the English file into a schema, which holds the index, kind and
 * flags of the keys, plus the entries; parseLocale then measures another language's file against
 * that result, so the locale test needs a valid base first. Keys are numbered in file order, and
 * the tests address them by these numbers. Both parsers give either a table or a list of error
 * lines.
 */
#include <gtest/gtest.h>

#include "core/localization/LocaleTableStore.h"
#include "core/localization/TranslationFileParser.h"

namespace velqor {
namespace {

// One rejected input. The error lines are joined before the search, so further errors beside the
// expected one do not fail the case.
struct ParserCase {
    const char* name;
    const char* json;
    const char* error;  // a part of one error line
};

// A small base table to check broken base files against.
constexpr const char* kBase = R"json({
  "@englishOnly": ["g.only"],
  "@keyPathOnly": ["h"],
  "g": {
    "plain": "Plain",
    "ex": "Example",
    "templ": {"@template": "Hi {name}", "@params": {"name": "any"}},
    "count": {"@plural": {"zero": "", "one": "{n} item", "other": "{n} items"}, "@params": {"n": "int"}},
    "rich": {"@rich": ["See ", {"@link": "tap", "@ref": "g.plain"}]},
    "comp": {"@compose": ["Like\n", {"@ref": "g.ex"}]},
    "only": "English only"
  },
  "h": {"x": "X"}
})json";

// The numbers follow the order in kBase: plain 0, ex 1, templ 2, count 3, rich 4, comp 5, only 6
// and h.x 7, eight keys over both groups. Adding or moving a key in kBase shifts these indices.
TEST(TranslationFileParser, ReadsTheBaseTable) {
    const auto base = TranslationFileParser::parseBase(kBase);
    ASSERT_TRUE(base.has_value()) << base.error().join('\n').toStdString();
    const auto& schema = *base->schema;
    ASSERT_EQ(schema.size(), 8);
    EXPECT_EQ(schema.key(0).path, "g.plain");
    EXPECT_EQ(schema.key(2).kind, TranslationKind::parameterised);
    EXPECT_EQ(schema.key(3).kind, TranslationKind::plural);
    EXPECT_EQ(schema.key(4).kind, TranslationKind::rich);
    EXPECT_EQ(schema.key(5).kind, TranslationKind::composed);
    EXPECT_TRUE(schema.key(6).englishOnly);
    // kBase marks only the group h, and the mark passes down to its key h.x.
    EXPECT_TRUE(schema.key(7).keyPathOnly);
    EXPECT_FALSE(schema.key(0).keyPathOnly);
    EXPECT_TRUE(schema.isKeyPathOnlyGroup("h"));
    EXPECT_FALSE(schema.isKeyPathOnlyGroup("g"));
}

TEST(TranslationFileParser, RejectsBrokenBaseTables) {
    // The tables go from broken syntax to rules that need the finished set of keys. In the loop
    // case a and b both exist and both are composed, so only following a to b and back to a
    // reveals the error.
    const std::vector<ParserCase> cases = {
        {"not json", "{\"g\": ", "not valid JSON"},
        {"duplicate key", R"({"g": {"a": "A", "a": "B"}})", "duplicate key [a]"},
        {"key outside groups", R"({"a": "A"})", "outside every group"},
        {"empty group", R"({"g": {}})", "group [g] is empty"},
        {"bad name", R"({"g": {"a-b": "A"}})", "not an identifier"},
        {"name ending in a line break", R"({"g": {"a\n": "A"}})", "not an identifier"},
        {"number", R"({"g": {"a": 1}})", "neither a text nor an entry"},
        {"undeclared placeholder",
         R"({"g": {"a": {"@template": "Hi {nmae}", "@params": {"name": "any"}}}})",
         "unknown parameter [nmae]"},
        {"unused parameter", R"({"g": {"a": {"@template": "Hi", "@params": {"name": "any"}}}})",
         "never uses its parameter [name]"},
        {"bad parameter type", R"({"g": {"a": {"@template": "{x}", "@params": {"x": "float"}}}})",
         "type other than"},
        {"plural without other",
         R"({"g": {"a": {"@plural": {"one": "{n}"}, "@params": {"n": "int"}}}})",
         "no [other] plural form"},
        {"unknown plural form",
         R"({"g": {"a": {"@plural": {"lots": "{n}", "other": "{n}"}, "@params": {"n": "int"}}}})",
         "unknown plural form [lots]"},
        {"plural with text parameter",
         R"({"g": {"a": {"@plural": {"other": "{n}"}, "@params": {"n": "text"}}}})",
         "exactly one integer parameter"},
        {"two kinds", R"({"g": {"a": {"@template": "x", "@compose": ["y"]}}})", "exactly one of"},
        {"unknown field", R"({"g": {"a": {"@template": "x", "@note": "y"}}})",
         "unknown field [@note]"},
        {"reference to unknown key", R"({"g": {"a": {"@compose": ["x", {"@ref": "g.b"}]}}})",
         "unknown key [g.b]"},
        {"reference to a template",
         R"({"g": {"t": {"@template": "{x}", "@params": {"x": "any"}}, "a": {"@compose": [{"@ref": "g.t"}]}}})",
         "not a constant text"},
        {"reference loop",
         R"({"g": {"a": {"@compose": [{"@ref": "g.b"}]}, "b": {"@compose": [{"@ref": "g.a"}]}}})",
         "refers to itself"},
        {"rich without links", R"({"g": {"a": {"@rich": ["x"]}}})", "without links"},
        {"composed without reference", R"({"g": {"a": {"@compose": ["x"]}}})",
         "without a reference"},
        {"unknown english-only key", R"({"@englishOnly": ["g.b"], "g": {"a": "A"}})",
         "unknown key [g.b]"},
        {"unknown key-path-only mark", R"({"@keyPathOnly": ["x"], "g": {"a": "A"}})",
         "unknown group or key [x]"},
    };
    for (const auto& c : cases) {
        const auto result = TranslationFileParser::parseBase(c.json);
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_TRUE(result.error().join('\n').contains(QString::fromUtf8(c.error)))
            << c.name << ": " << result.error().join('\n').toStdString();
    }
}

// Braces form a placeholder only around an identifier; other text stays literal, and doubled
// braces are no escape. In {{a}} the outer braces become text around parameter 0, and in {x{a} the
// unclosed {x is text before it. Neighbouring literal parts end up in one piece, as {} {1a} {a b}
// shows.
TEST(TranslationFileParser, SplitsTemplatesOnlyAtWhatNamesAParameter) {
    // The pieces written out: "[0]" the parameter, any other piece its literal text.
    struct Case {
        const char* text;
        const char* pieces;
    };
    const std::vector<Case> cases = {
        {"Hi {a}!", "Hi |[0]|!"}, {"{a}{a}", "[0]|[0]"},
        {"{{a}}", "{|[0]|}"},     {"{} {1a} {a b} {a}", "{} {1a} {a b} |[0]"},
        {"{x{a}", "{x|[0]"},      {"{a} {a", "[0]| {a"},
    };
    for (const auto& c : cases) {
        // The text goes into the JSON as it is, so a new case with a quote or a backslash would
        // need JSON escaping. It must also use {a} at least once, because an unused parameter is
        // an error.
        const QByteArray json = QByteArrayLiteral(R"({"g": {"t": {"@template": ")") + c.text +
                                QByteArrayLiteral(R"(", "@params": {"a": "any"}}}})");
        const auto base = TranslationFileParser::parseBase(json);
        ASSERT_TRUE(base.has_value()) << c.text << ": " << base.error().join('\n').toStdString();
        QStringList written;
        // Entry 0 is the template t, the only key here. piece.parameter is an index into the
        // declared parameters, so a is written as [0].
        for (const auto& piece : base->entry(0)->pieces) {
            written << (piece.kind == TranslationPiece::Kind::parameter
                            ? QStringLiteral("[%1]").arg(piece.parameter)
                            : piece.text);
        }
        EXPECT_EQ(written.join(u'|'), QString::fromUtf8(c.pieces)) << c.text;
    }
}

TEST(TranslationFileParser, ChecksLocaleTablesAgainstTheBase) {
    const auto base = TranslationFileParser::parseBase(kBase);
    ASSERT_TRUE(base.has_value());
    // A good translation may differ from English: this one leaves out keys, adds the plural form
    // many, moves the link to the front with its own @text in place of @ref, and refers to g.ex
    // without translating it. The final false permits the gaps.
    const auto good = TranslationFileParser::parseLocale(R"json({
      "g": {"plain": "Simple", "templ": {"@template": "Salut {name}"},
            "count": {"@plural": {"one": "un", "many": "{n} beaucoup", "other": "{n} articles"}},
            "rich": {"@rich": [{"@link": "tap", "@text": "Voir"}, " ici"]},
            "comp": {"@compose": [{"@ref": "g.ex"}, " etc."]}}
    })json",
                                                         *base, false);
    ASSERT_TRUE(good.has_value()) << good.error().join('\n').toStdString();
    EXPECT_EQ(good->entry(0)->text, "Simple");
    EXPECT_EQ(good->entry(1), nullptr);  // falls back to English

    // Many of these errors show only by comparison with the base: templ as a plain text is a valid
    // entry in itself, but its kind differs from English. The loop case is the shortest one, a key
    // that names itself.
    const std::vector<ParserCase> cases = {
        {"misspelled key", R"({"g": {"plian": "x"}})", "[g.plian] is no key"},
        {"group as key", R"({"g": {"plain": {"x": "y"}}})", "[g.plain.x] is no key"},
        {"kind differs", R"({"g": {"templ": "Salut"}})", "but English has a template"},
        {"unknown placeholder", R"({"g": {"templ": {"@template": "Salut {nom}"}}})",
         "unknown parameter [nom]"},
        {"own parameters",
         R"({"g": {"templ": {"@template": "{name}", "@params": {"name": "any"}}}})",
         "takes them from English"},
        {"missing link", R"({"g": {"rich": {"@rich": ["Voir"]}}})", "every link"},
        {"unknown link", R"({"g": {"rich": {"@rich": [{"@link": "tip", "@text": "x"}]}}})",
         "unknown link [tip]"},
        {"english-only key", R"({"g": {"only": "x"}})", "shown in English"},
        {"loop", R"({"g": {"comp": {"@compose": ["x", {"@ref": "g.comp"}]}}})", "refers to itself"},
        {"file field", R"({"@englishOnly": [], "g": {"plain": "x"}})", "unknown file field"},
    };
    for (const auto& c : cases) {
        const auto result = TranslationFileParser::parseLocale(c.json, *base, false);
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_TRUE(result.error().join('\n').contains(QString::fromUtf8(c.error)))
            << c.name << ": " << result.error().join('\n').toStdString();
    }

    // With true, keys absent from the table are errors. g.only is exempt because it is marked
    // English-only, but h.x is not: being key-path-only does not excuse a missing translation.
    const auto incomplete =
        TranslationFileParser::parseLocale(R"({"g": {"plain": "x"}})", *base, true);
    ASSERT_FALSE(incomplete.has_value());
    const QString errors = incomplete.error().join('\n');
    EXPECT_TRUE(errors.contains("[g.ex] is missing"));
    EXPECT_TRUE(errors.contains("[h.x] is missing"));
    EXPECT_FALSE(errors.contains("[g.only] is missing"));
}

}  // namespace
}  // namespace velqor
