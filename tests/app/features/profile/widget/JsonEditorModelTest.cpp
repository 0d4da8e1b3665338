/*
 * Tests the model behind the JSON editor: its rows, text view, search, menus and edits, along with
 * the tables, text forms and parse messages that go with it. open() makes an editor over a
 * document; typed text, reports and searches then wait 500 ms on the fake scheduler and scrolling
 * waits 150 ms, so a test advances time to see them. Rows are addressed by path text such as
 * [config, outbounds, 0], and a row exists only while its parents are expanded. The fixture's
 * callback collects the reported documents and says whether the page accepts them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "features/profile/widget/json_editor/JsonEditorModel.h"
#include "features/profile/widget/json_editor/JsonEditorTables.h"
#include "features/profile/widget/json_editor/JsonParseProblem.h"
#include "features/profile/widget/json_editor/JsonTextForms.h"
#include "support/FakeClipboard.h"
#include "support/FakeTimerScheduler.h"
#include "support/MessageCapture.h"
#include "support/ModelCheck.h"

using namespace velqor;
using Json = nlohmann::ordered_json;
using ms = std::chrono::milliseconds;

namespace {

// Several tests count on this shape. Fully expanded it gives 16 rows: the root, outbounds, 8 for
// the first outbound (itself, five members and two under tls), 5 for the second and 1 for
// endpoints.
const char* const kTwoOutbounds = R"({
  "outbounds": [
    {"type": "vless", "tag": "proxy", "server": "a.example.com", "server_port": 1080,
     "tls": {"enabled": true, "server_name": ""}},
    {"type": "trojan", "tag": "backup", "password": "123456", "extra": null}
  ],
  "endpoints": []
})";

// An editor over a document with a fake clock and clipboard; the page's
// callback records every report and takes objects and null only. Qt's
// model tester watches every change of the rows.
class JsonEditorModelTest : public ::testing::Test {
  protected:
    JsonEditorModel& open(const std::string& text, bool readOnly = false) {
        // The checker goes first, as it watches the editor that is replaced next. A repeated
        // open() makes a new editor while reports, timers and clipboard carry on, so a test that
        // counts reports per case has to clear them itself.
        check.reset();
        editor = std::make_unique<JsonEditorModel>(
            QString::fromStdString(text),
            [this](const Json& value) {
                // Recorded before it is judged, so a value the callback refuses counts as a report
                // too.
                reports.push_back(value);
                return value.is_object() || value.is_null();
            },
            timers, clipboard, readOnly);
        check = std::make_unique<velqor::testing::ModelCheck>(editor.get());
        return *editor;
    }

    void TearDown() override {
        // The editor is destroyed before the warnings are read, so a warning raised while it goes
        // down fails the test as well.
        check.reset();
        editor.reset();
        EXPECT_TRUE(messages.warnings().isEmpty()) << messages.warnings().join('\n').toStdString();
    }

    int row(const char* pathText) {
        // A negative answer means that the path has no row, for instance because a parent is still
        // collapsed; a test has to toggle or expand that parent first.
        const int at = editor->rowOf(QString::fromUtf8(pathText));
        EXPECT_GE(at, 0) << pathText;
        return at;
    }

    QVariant role(const char* pathText, int role) {
        return editor->data(editor->index(row(pathText)), role);
    }

    // Taps a field, types `text` over what it shows and leaves it.
    void edit(const char* pathText, bool key, const QString& text) {
        // The edit starts by row and is committed by path text. setEditText() names no field: it
        // applies to the one that beginEdit() opened, so the order of the three calls matters.
        editor->beginEdit(row(pathText), key);
        editor->setEditText(text);
        editor->commitEdit(QString::fromUtf8(pathText), key);
    }

    std::vector<std::string> pathTexts() {
        std::vector<std::string> out;
        for (int i = 0; i < editor->rowCount(); ++i) {
            out.push_back(editor->row(i).pathText.toStdString());
        }
        return out;
    }

    velqor::testing::MessageCapture messages;
    // The editor is given timers and clipboard, and its callback writes to reports, so these stay
    // declared before it and are destroyed after it.
    velqor::testing::FakeTimerScheduler timers;
    velqor::testing::FakeClipboard clipboard;
    std::vector<Json> reports;
    std::unique_ptr<JsonEditorModel> editor;
    std::unique_ptr<velqor::testing::ModelCheck> check;
};

// The outbounds themselves start collapsed, so their members have no rows until they are toggled.
// The endpoints list is open but empty and adds a single row.
TEST_F(JsonEditorModelTest, StartsWithRootOutboundsAndEndpointsExpanded) {
    auto& e = open(kTwoOutbounds);
    EXPECT_EQ(pathTexts(),
              (std::vector<std::string>{"[config]", "[config, outbounds]", "[config, outbounds, 0]",
                                        "[config, outbounds, 1]", "[config, endpoints]"}));
    EXPECT_EQ(e.row(0).keyText, QStringLiteral("config"));
    EXPECT_TRUE(e.row(0).expanded);
    EXPECT_FALSE(e.row(2).expanded);
    EXPECT_EQ(e.row(2).summary, QStringLiteral("{vless [proxy]}"));
    EXPECT_EQ(e.row(2).depth, 2);
    EXPECT_EQ(role("[config, outbounds, 0]", JsonEditorModel::IndentRole).toInt(), 54);
    EXPECT_TRUE(e.row(2).inList);
    EXPECT_EQ(e.row(4).summary, QStringLiteral("[0]"));
    EXPECT_FALSE(e.parseError());
    EXPECT_EQ(e.view(), QStringLiteral("tree"));
}

TEST_F(JsonEditorModelTest, SummariesAndPlainTextForm) {
    struct Case {
        const char* object;
        const char* summary;
    };
    // With both type and tag the summary is the type and [tag]. Otherwise it is the type, blank if
    // missing or null, and the first 20 characters of the plain text with "..." behind them:
    // {enabled: true, server_name: } is cut after "serv". Shorter text such as {type: ws} is kept
    // whole and still gets the dots.
    for (const auto& c : {
             Case{R"({"enabled": true, "server_name": ""})", "{ [{enabled: true, serv...]}"},
             Case{R"({"type": "vless", "tag": "vless-out"})", "{vless [vless-out]}"},
             Case{R"({"type": null, "tag": null, "a": 1})", "{ [{type: null, tag: nu...]}"},
             Case{R"({"type": "ws"})", "{ws [{type: ws}...]}"},
             Case{R"({"a": [1, 2.5, "x"]})", "{ [{a: [1, 2.5, x]}...]}"},
         }) {
        SCOPED_TRACE(c.object);
        auto& e = open(std::string(R"({"outbounds": [)") + c.object + "]}");
        EXPECT_EQ(e.row(row("[config, outbounds, 0]")).summary, QString::fromUtf8(c.summary));
    }
}

TEST_F(JsonEditorModelTest, TextFormAndCopyAreExact) {
    auto& e = open(R"({"a":{"b":[1,2]}})");
    e.setView(QStringLiteral("text"));
    EXPECT_EQ(e.view(), QStringLiteral("text"));
    // A container after a key keeps the indentation of its level behind the colon: one space plus
    // 2 for the first level makes three before {, and one plus 4 for the second makes five before
    // [.
    EXPECT_EQ(e.editorText().toStdString(),
              "{\n  \"a\":   {\n    \"b\":     [\n      1,\n      2\n    ]\n  }\n}");
    // Copying uses its own layout, one space a level without the wider gap after the colon, and
    // not the text on screen.
    e.copy();
    ASSERT_TRUE(clipboard.content);
    EXPECT_EQ(clipboard.content->toStdString(),
              "{\n \"a\": {\n  \"b\": [\n   1,\n   2\n  ]\n }\n}");

    struct Case {
        const char* value;
        const char* text;
    };
    // Empty containers still take two lines, and a scalar after a key gets a single space.
    for (const auto& c :
         {Case{"{}", "{\n}"}, Case{R"({"l":[]})", "{\n  \"l\":   [\n  ]\n}"},
          Case{R"([{"x":null},true,1.5])", "[\n  {\n    \"x\": null\n  },\n  true,\n  1.5\n]"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(JsonTextForms::stringify(Json::parse(c.value)), c.text);
    }
}

TEST_F(JsonEditorModelTest, QuotesAndBackslashesRoundTripThroughTheTextView) {
    auto& e = open(R"({"outbounds": [], "note": "say \"hi\" \\ now\n"})");
    // A copy, so it keeps the old value while the typed text replaces the document.
    const auto before = e.document();
    e.setView(QStringLiteral("text"));
    EXPECT_TRUE(e.editorText().contains(QStringLiteral(R"("say \"hi\" \\ now\n")")));
    e.parseData(e.editorText());
    timers.advance(ms(500));
    EXPECT_EQ(e.document(), before);
    // Text that reads back to the same document is still reported, once.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].dump(), before.dump());
}

// Takes one editor through a broken parse, a return to the last valid document and both outcomes
// of "Format". The steps build on each other, so the count of reports runs on from 0 to 1 to 2.
TEST_F(JsonEditorModelTest, InvalidTextTurnsRedAndReportsNothingUntilItParses) {
    auto& e = open(kTwoOutbounds);
    const auto valid = e.document();
    e.setView(QStringLiteral("text"));
    e.parseData(QStringLiteral("{\n  \"outbounds\": [\n    {\"type\": "));
    // The text is read exactly 500 ms after it was typed; at 499 nothing has been looked at yet.
    timers.advance(ms(499));
    EXPECT_FALSE(e.parseError());
    timers.advance(ms(1));
    EXPECT_TRUE(e.parseError());
    // The third line holds 13 characters, namely four spaces, {, "type" with its quotes, a colon
    // and a space, so the input ends at column 14.
    EXPECT_EQ(e.parseErrorText(),
              QStringLiteral("Line 3, column 14: unexpected end of input; expected '[', '{', or a "
                             "literal"));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(e.document(), valid);

    // Back in the tree the last valid document shows, the frame still red.
    // The text view shows the document again, and once that is read the
    // frame clears.
    e.setView(QStringLiteral("tree"));
    EXPECT_EQ(e.rowCount(), 5);
    EXPECT_TRUE(e.parseError());
    // Opening the text view writes the text anew from the document and schedules a reading of it.
    // That reading clears the error and sends a report although nothing was typed.
    e.setView(QStringLiteral("text"));
    EXPECT_EQ(e.editorText().toStdString(), JsonTextForms::stringify(valid));
    EXPECT_TRUE(e.parseError());
    timers.advance(ms(500));
    EXPECT_FALSE(e.parseError());
    EXPECT_EQ(e.parseErrorText(), QString());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], valid);

    // "Format" leaves text that does not parse as typed and says at once
    // what is wrong; the parse still pending says the same at its time.
    e.parseData(QStringLiteral("{\"x\""));
    e.format();
    EXPECT_EQ(e.editorText(), QStringLiteral("{\"x\""));
    EXPECT_TRUE(e.parseError());
    EXPECT_EQ(e.parseErrorText(), QStringLiteral("Line 1, column 5: unexpected end of input; "
                                                 "expected ':'"));
    timers.advance(ms(500));
    EXPECT_TRUE(e.parseError());
    EXPECT_EQ(reports.size(), 1u);

    // Text that parses is laid out by "Format", reported once after the
    // quiet spell, and the frame clears.
    e.parseData(QStringLiteral(R"({"outbounds": [{"type": "direct"}]})"));
    e.format();
    const auto direct = Json::parse(R"({"outbounds": [{"type": "direct"}]})");
    EXPECT_EQ(e.editorText().toStdString(), JsonTextForms::stringify(direct));
    // Formatting changes the text at once but leaves the error standing until the scheduled
    // reading, which also sends the single report.
    EXPECT_TRUE(e.parseError());
    timers.advance(ms(500));
    EXPECT_FALSE(e.parseError());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], direct);
    EXPECT_EQ(pathTexts(), (std::vector<std::string>{"[config]", "[config, outbounds]",
                                                     "[config, outbounds, 0]"}));
}

// A list is valid JSON that the fixture's callback turns down. The document is replaced all the
// same, and the one report counted is the call that was refused.
TEST_F(JsonEditorModelTest, AValueThePageRefusesIsKeptButMarkedAsAnError) {
    auto& e = open(kTwoOutbounds);
    e.parseData(QStringLiteral("[1, 2]"));
    timers.advance(ms(500));
    EXPECT_TRUE(e.parseError());
    EXPECT_EQ(e.parseErrorText(),
              QStringLiteral("Valid JSON, but a configuration must be a JSON object"));
    EXPECT_EQ(e.document(), Json::parse("[1, 2]"));
    EXPECT_EQ(reports.size(), 1u);
}

// Where reading stopped, in characters from 1, and what was wrong, without
// quoting what was typed.
TEST(JsonParseProblemTest, SaysWhatIsWrongAndWhere) {
    // Columns count characters and not bytes: in the case with two Arabic letters, two spaces, a
    // quote, the letters, a quote and a space put x at column 8, where UTF-8 bytes would give 10.
    // An unfinished literal such as tru is placed where it breaks off, at the } in column 10.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"a\": 1}", ""},
        {"", "Line 1, column 1: unexpected end of input; expected '[', '{', or a literal"},
        {"{", "Line 1, column 2: unexpected end of input; expected string literal"},
        {"[1, 2,]", "Line 1, column 7: unexpected ']'; expected '[', '{', or a literal"},
        {"{\"a\": tru}", "Line 1, column 10: invalid literal"},
        {"{\"a\":\n  \"\u0645\u0645\" x}", "Line 2, column 8: invalid literal; expected '}'"},
        {"\"secret-token-that-never-ends",
         "Line 1, column 30: invalid string: missing closing quote"},
        {"{} x", "Line 1, column 4: invalid literal; expected end of input"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JsonParseProblem::describe(text), QString::fromUtf8(expected));
    }
    // One level over the limit with matching brackets, so the depth is all there is to complain
    // about.
    EXPECT_EQ(JsonParseProblem::describe(std::string(513, '[') + std::string(513, ']')),
              QStringLiteral("Nested deeper than 512 levels"));
}

TEST_F(JsonEditorModelTest, DocumentsDeeperThanTheSharedLimitAreRefused) {
    // The outer object is one level itself, so depth - 1 lists go inside it: nested(513) is one
    // object around 512 lists.
    const auto nested = [](int depth) {
        return std::string("{\"outbounds\": ") + std::string(depth - 1, '[') +
               std::string(depth - 1, ']') + "}";
    };
    auto& deep = open(nested(513));
    EXPECT_TRUE(deep.parseError());
    // There is no earlier document to fall back on here, so the refused text leaves null. The
    // editor opened below with 512 levels keeps its document when deeper text is typed into it.
    EXPECT_TRUE(deep.document().is_null());

    auto& fits = open(nested(512));
    EXPECT_FALSE(fits.parseError());
    fits.parseData(QString::fromStdString(nested(513)));
    timers.advance(ms(500));
    EXPECT_TRUE(fits.parseError());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(fits.document(), Json::parse(nested(512)));
}

// The page's way in: text that the text constructor would show as a parse
// error opens no editor at all; any other opens the same tree.
TEST_F(JsonEditorModelTest, OpeningOnlyWhenTheTextDecodes) {
    const auto nested = [](int depth) {
        return std::string("{\"outbounds\": ") + std::string(depth - 1, '[') +
               std::string(depth - 1, ']') + "}";
    };
    // Decoding decides here, not the page's callback: the fixture's callback refuses lists, yet
    // "[1, 2]" opens without an error in both ways, so opening does not ask it.
    const std::vector<std::pair<std::string, bool>> cases{
        {kTwoOutbounds, true}, {"[1, 2]", true},         {"null", true},
        {nested(512), true},   {nested(513), false},     {"{\"outbounds\": [", false},
        {"", false},           {"vless://a@b:1", false},
    };
    for (const auto& [text, opens] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        const auto opened = JsonEditorModel::openIfDecodes(
            QString::fromStdString(text), [](const Json&) { return true; }, timers, clipboard);
        EXPECT_EQ(opened != nullptr, opens);
        const auto& shown = open(text);
        EXPECT_EQ(shown.parseError(), !opens);
        // Where both ways succeed they must agree on the document and on the number of rows.
        if (opened) {
            EXPECT_FALSE(opened->parseError());
            EXPECT_EQ(opened->document(), shown.document());
            EXPECT_EQ(opened->rowCount(), shown.rowCount());
        }
    }
}

TEST_F(JsonEditorModelTest, SearchMatchesKeysAndTextValuesOfMembersOnly) {
    struct Case {
        const char* query;
        std::vector<std::string> results;
        std::vector<const char*> matchedKeys;
    };
    // vless occurs twice here, as the value of type and inside the alpn list, but list elements
    // are not searched. Numbers and booleans are not searched by value either, which is why 1080
    // and true find nothing.
    const char* doc = R"({"outbounds": [
        {"type": "vless", "tag": "proxy", "server_port": 1080, "tls": {"alpn": ["h2", "vless"]}},
        {"type": "trojan", "tag": "backup", "enabled": true}]})";
    // Matching ignores case. A member counts once even if its key and its value both match, as
    // type with trojan does for "t". The matched keys are a set of key texts, so tag appears once
    // for its two results.
    for (const auto& c : {
             Case{"VLESS", {"[config, outbounds, 0, type]"}, {"type"}},
             Case{"1080", {}, {}},
             Case{"h2", {}, {}},
             Case{"true", {}, {}},
             Case{"TAG", {"[config, outbounds, 0, tag]", "[config, outbounds, 1, tag]"}, {"tag"}},
             Case{"t",
                  {"[config, outbounds]", "[config, outbounds, 0, type]",
                   "[config, outbounds, 0, tag]", "[config, outbounds, 0, server_port]",
                   "[config, outbounds, 0, tls]", "[config, outbounds, 1, type]",
                   "[config, outbounds, 1, tag]"},
                  {"outbounds", "type", "tag", "server_port", "tls"}},
         }) {
        SCOPED_TRACE(c.query);
        auto& e = open(doc);
        e.search(QString::fromUtf8(c.query));
        timers.advance(ms(499));
        // -1 stands for no finished search, as opposed to 0 for a search that found nothing.
        EXPECT_EQ(e.resultCount(), -1);
        timers.advance(ms(1));
        std::vector<std::string> results;
        for (const auto& path : e.searchResults()) {
            results.push_back(path.text().toStdString());
        }
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(e.resultCount(), static_cast<int>(c.results.size()));
        EXPECT_EQ(e.resultLabel(), QStringLiteral("%1 results").arg(c.results.size()));
        QSet<QString> keys;
        for (const char* key : c.matchedKeys) {
            keys.insert(QString::fromUtf8(key));
        }
        EXPECT_EQ(e.matchedKeyTexts(), keys);
    }
}

TEST_F(JsonEditorModelTest, AMatchHighlightsEveryKeyOfItsText) {
    auto& e = open(kTwoOutbounds);
    e.search(QStringLiteral("VLESS"));
    timers.advance(ms(500));
    // The search opened outbound 0 for its match and left this one collapsed. Its members need
    // rows before their roles can be read.
    e.toggle(row("[config, outbounds, 1]"));
    EXPECT_TRUE(role("[config, outbounds, 0, type]", JsonEditorModel::KeyHighlightedRole).toBool());
    // Highlighting goes by the text of the key: this member holds trojan and did not match itself,
    // but it shares the key "type" with the one that did.
    EXPECT_TRUE(role("[config, outbounds, 1, type]", JsonEditorModel::KeyHighlightedRole).toBool());
    EXPECT_FALSE(role("[config, outbounds, 1, tag]", JsonEditorModel::KeyHighlightedRole).toBool());
}

TEST_F(JsonEditorModelTest, NoMatchShowsZeroAndClearingHidesTheLabel) {
    auto& e = open(kTwoOutbounds);
    e.search(QStringLiteral("nothing here"));
    timers.advance(ms(500));
    EXPECT_EQ(e.resultLabel(), QStringLiteral("0 results"));
    // Stepping through zero results has to leave the current result at -1 and ask for no
    // scrolling, even after the scroll delay has long passed.
    e.searchNext();
    e.searchPrevious();
    timers.advance(ms(1000));
    EXPECT_EQ(e.currentResult(), -1);
    EXPECT_FALSE(e.scrollTarget());

    e.search(QStringLiteral("type"));
    timers.advance(ms(500));
    EXPECT_FALSE(e.matchedKeyTexts().isEmpty());
    // An empty query waits its 500 ms like any other and then brings back the state before a
    // search: count -1, no label and no highlighted keys.
    e.search(QString());
    timers.advance(ms(500));
    EXPECT_EQ(e.resultCount(), -1);
    EXPECT_EQ(e.resultLabel(), QString());
    EXPECT_TRUE(e.matchedKeyTexts().isEmpty());
}

TEST_F(JsonEditorModelTest, NextAndPreviousWrapAround) {
    auto& e = open(R"({"outbounds": [{"tag": "a"}, {"tag": "b"}, {"tag": "c"}]})");
    e.search(QStringLiteral("tag"));
    timers.advance(ms(500));
    ASSERT_EQ(e.resultCount(), 3);
    // The first match is current as soon as the search ends. With three results the index runs
    // modulo 3, so next from 2 gives 0 and previous from 0 gives 2.
    EXPECT_EQ(e.currentResult(), 0);
    struct Step {
        bool next;
        int expected;
    };
    for (const auto& step : {Step{true, 1}, Step{true, 2}, Step{true, 0}, Step{false, 2},
                             Step{false, 1}, Step{false, 0}, Step{false, 2}}) {
        step.next ? e.searchNext() : e.searchPrevious();
        EXPECT_EQ(e.currentResult(), step.expected);
    }
}

TEST_F(JsonEditorModelTest, AMatchInACollapsedOutboundOpensItAndScrollsTwoRowsAbove) {
    auto& e = open(kTwoOutbounds);
    std::vector<int> scrolls;
    QObject::connect(&e, &JsonEditorModel::scrollRequested, [&](int y) { scrolls.push_back(y); });
    e.search(QStringLiteral("server_name"));
    timers.advance(ms(500));
    // The containers on the way to the match are opened, and the other outbound is left as it was.
    EXPECT_TRUE(e.isExpanded(QStringLiteral("[config, outbounds, 0]")));
    EXPECT_TRUE(e.isExpanded(QStringLiteral("[config, outbounds, 0, tls]")));
    EXPECT_FALSE(e.isExpanded(QStringLiteral("[config, outbounds, 1]")));
    const int target = row("[config, outbounds, 0, tls, server_name]");
    // Counted from 0: the root, outbounds, outbound 0, its four scalars at 3 to 6, tls at 7,
    // enabled at 8 and server_name at 9.
    EXPECT_EQ(target, 9);
    timers.advance(ms(149));
    EXPECT_TRUE(scrolls.empty());
    timers.advance(ms(1));
    // (9 + 1) * 30 - 90 = 210. At 30 a row this is the top of row 7, two above the match.
    EXPECT_EQ(scrolls, std::vector<int>{(target + 1) * 30 - 90});
    // getOffset() counts rows from 1, while rowOf() counts from 0.
    EXPECT_EQ(e.getOffset(e.searchResults()[0]), target + 1);

    // After "Collapse All" the root opens again too.
    e.collapseAll();
    EXPECT_EQ(e.rowCount(), 1);
    // With a single result the next one is the same match again, so the whole path to it has to be
    // reopened.
    e.searchNext();
    timers.advance(ms(150));
    EXPECT_EQ(e.rowOf(QStringLiteral("[config, outbounds, 0, tls, server_name]")), target);
    EXPECT_EQ(scrolls.back(), 210);
}

TEST_F(JsonEditorModelTest, ExpandAllAndCollapseAll) {
    auto& e = open(kTwoOutbounds);
    e.collapseAll();
    ASSERT_EQ(e.rowCount(), 1);
    EXPECT_FALSE(e.row(0).expanded);
    EXPECT_EQ(e.row(0).summary, QStringLiteral("{ [{outbounds: [{type: ...]}"));
    e.expandAll();
    EXPECT_EQ(e.rowCount(), 16);
    for (int i = 0; i < e.rowCount(); ++i) {
        // The empty endpoints list counts as expanded too, which leaves scalars as the one
        // exception.
        EXPECT_TRUE(e.row(i).kind == JsonEditorRow::Kind::scalar || e.row(i).expanded) << i;
    }
    // The expanded set keeps entries for rows that no longer exist.
    e.select(row("[config, outbounds, 0]"), QStringLiteral("delete"));
    EXPECT_TRUE(e.isExpanded(QStringLiteral("[config, outbounds, 1]")));
}

TEST_F(JsonEditorModelTest, ChangeReportsWaitForQuietAndDeliverACopy) {
    auto& e = open(kTwoOutbounds);
    e.toggle(row("[config, outbounds, 1]"));
    edit("[config, outbounds, 1, tag]", false, QStringLiteral("one"));
    timers.advance(ms(300));
    edit("[config, outbounds, 1, password]", false, QStringLiteral("two"));
    // The second edit restarted the wait: 799 ms after the first edit nothing has been reported,
    // and one millisecond later a single report carries both changes.
    timers.advance(ms(499));
    EXPECT_TRUE(reports.empty());
    timers.advance(ms(1));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["outbounds"][1]["tag"], "one");
    EXPECT_EQ(reports[0]["outbounds"][1]["password"], "two");
    EXPECT_EQ(reports[0], e.document());
}

TEST_F(JsonEditorModelTest, AnEditJustBeforeClosingIsDroppedUnlessFlushed) {
    open(kTwoOutbounds);
    editor->toggle(row("[config, outbounds, 1]"));
    edit("[config, outbounds, 1, tag]", false, QStringLiteral("late"));
    timers.advance(ms(400));
    // Destroying the editor has to drop its pending report. The report was due 100 ms from here,
    // and the time advanced below passes that point without a call arriving.
    check.reset();
    editor.reset();
    timers.advance(ms(500));
    EXPECT_TRUE(reports.empty());

    auto& e = open(kTwoOutbounds);
    e.toggle(row("[config, outbounds, 1]"));
    // The field still has the focus: flush commits it and reports at once.
    e.beginEdit(row("[config, outbounds, 1, tag]"), false);
    e.setEditText(QStringLiteral("saved"));
    e.flush();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["outbounds"][1]["tag"], "saved");
    EXPECT_FALSE(e.changePending());
    // The flush also settles the report that was waiting, so the same change does not arrive a
    // second time.
    timers.advance(ms(1000));
    EXPECT_EQ(reports.size(), 1u);
}

// Reduces a menu to its labels, with "-" for a divider, so that whole menus compare as string
// lists.
QStringList menuOf(JsonEditorModel& e, int row) {
    QStringList out;
    for (const auto& entry : e.menuEntries(row)) {
        const auto map = entry.toMap();
        out << (map[QStringLiteral("kind")] == QStringLiteral("divider")
                    ? QStringLiteral("-")
                    : map[QStringLiteral("label")].toString());
    }
    return out;
}

TEST_F(JsonEditorModelTest, MenusFollowTheRowKindAndKeyPath) {
    const QStringList templates = {
        "xray",     "warp",      "mieru",       "naive", "dnstt", "vless",     "vmess", "trojan",
        "hysteria", "hysteria2", "shadowsocks", "socks", "http",  "wireguard", "tuic",  "ssh"};
    const QStringList adds = {"String", "Number", "Boolean", "object", "List"};
    struct Case {
        const char* pathText;
        QStringList entries;
    };
    auto& e = open(R"({"outbounds": [{"type": "vless", "tls": {"enabled": true}, "alpn": []}],
                       "endpoints": []})");
    e.expandAll();
    // Dividers stay in place around sections that are empty, hence the runs of "-". The two top
    // lists offer templates but no Delete, and a scalar offers nothing but Delete. Snippets depend
    // on the key path: an outbound gets nine, its tls object gets fragment and utls.
    for (const auto& c : {
             Case{"[config]", {"-"}},
             Case{"[config, outbounds]", QStringList{"Append"} + templates + QStringList{"-", "-"}},
             Case{"[config, endpoints]", QStringList{"Append"} + templates + QStringList{"-", "-"}},
             Case{"[config, outbounds, 0]",
                  QStringList{"Insert", "-", "-", "multiplex", "reality", "tls", "websocket",
                              "grpc", "quic", "http", "httpupgrade", "xhttp", "-"} +
                      adds + QStringList{"-", "Delete"}},
             Case{"[config, outbounds, 0, tls]",
                  QStringList{"Insert", "-", "fragment", "utls", "-", "-"} + adds +
                      QStringList{"-", "Delete"}},
             Case{"[config, outbounds, 0, alpn]",
                  QStringList{"Append"} + adds + QStringList{"-", "Delete"}},
             Case{"[config, outbounds, 0, type]", {"-", "Delete"}},
         }) {
        SCOPED_TRACE(c.pathText);
        EXPECT_EQ(menuOf(e, row(c.pathText)), c.entries);
    }
    const auto entries = e.menuEntries(row("[config, outbounds, 0]"));
    // Entry 3 follows the "Insert" label and two dividers. The value of a snippet joins its key
    // path and name with ___, and the key path leaves out the list index; select() takes this same
    // string.
    EXPECT_EQ(entries[3].toMap()[QStringLiteral("value")].toString(),
              QStringLiteral("config.outbounds___multiplex"));
    EXPECT_EQ(entries[0].toMap()[QStringLiteral("kind")].toString(), QStringLiteral("label"));
}

TEST_F(JsonEditorModelTest, TemplatesAreAppendedCollapsedAsCopies) {
    auto& e = open(kTwoOutbounds);
    e.select(row("[config, outbounds]"), QStringLiteral("vless"));
    const int added = row("[config, outbounds, 2]");
    EXPECT_FALSE(e.row(added).expanded);
    EXPECT_EQ(e.row(added).summary, QStringLiteral("{vless [vless-out]}"));
    EXPECT_EQ(e.document()["outbounds"][2],
              JsonEditorTables::instance().outboundTemplates().at("vless"));
    // Editing the copy leaves the table alone.
    e.toggle(added);
    edit("[config, outbounds, 2, tag]", false, QStringLiteral("mine"));
    e.select(row("[config, outbounds]"), QStringLiteral("vless"));
    EXPECT_EQ(e.document()["outbounds"][3]["tag"], "vless-out");
    timers.advance(ms(500));
    // Two appends and one edit fall into the same quiet spell and make one report.
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(JsonEditorModelTest, SnippetsMergeInPlaceOrAppend) {
    auto& e = open(kTwoOutbounds);
    e.toggle(row("[config, outbounds, 0]"));
    // tls is already there, so it keeps its place among the members while its whole value is
    // replaced by the snippet's. multiplex is new and goes to the end.
    e.select(row("[config, outbounds, 0]"), QStringLiteral("config.outbounds___tls"));
    e.select(row("[config, outbounds, 0]"), QStringLiteral("config.outbounds___multiplex"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : e.document()["outbounds"][0].items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "tag", "server", "server_port", "tls",
                                              "multiplex"}));
    EXPECT_EQ(e.document()["outbounds"][0]["tls"]["utls"]["fingerprint"], "chrome");
    EXPECT_EQ(e.document()["outbounds"][0]["tls"],
              JsonEditorTables::instance().snippet("config.outbounds", "tls")->at("tls"));
    EXPECT_EQ(e.row(row("[config, outbounds, 0, multiplex]")).summary,
              QStringLiteral("{ [{enabled: true, prot...]}"));
}

TEST_F(JsonEditorModelTest, ANewMemberOpensItsKeyEmptyAndFocused) {
    auto& e = open(kTwoOutbounds);
    e.toggle(row("[config, outbounds, 0]"));
    // The document holds the member under new_key_added at once, while its key field shows empty
    // text and has the focus. The real name is settled when that edit is committed.
    e.select(row("[config, outbounds, 0]"), QStringLiteral("bool"));
    const char* added = "[config, outbounds, 0, new_key_added]";
    EXPECT_EQ(e.row(row(added)).keyText, QStringLiteral("new_key_added"));
    EXPECT_EQ(role(added, JsonEditorModel::KeyTextRole).toString(), QString());
    EXPECT_TRUE(role(added, JsonEditorModel::KeyEditingRole).toBool());
    EXPECT_TRUE(role(added, JsonEditorModel::FocusRole).toBool());
    EXPECT_EQ(e.editText(), QString());
    EXPECT_EQ(e.document()["outbounds"][0]["new_key_added"], false);

    // A second add before the rename replaces the first new member.
    e.select(row("[config, outbounds, 0]"), QStringLiteral("num"));
    // Five original members plus one: both adds use the same key, so the number takes the place of
    // the boolean.
    EXPECT_EQ(e.document()["outbounds"][0].size(), 6u);
    EXPECT_EQ(e.document()["outbounds"][0]["new_key_added"], 0);

    e.setEditText(QStringLiteral("udp_over_tcp"));
    e.commitEdit(QString::fromUtf8(added), true);
    EXPECT_EQ(e.document()["outbounds"][0]["udp_over_tcp"], 0);
    EXPECT_FALSE(e.document()["outbounds"][0].contains("new_key_added"));

    // Lists get a new element; "map" and "list" add empty containers.
    e.toggle(row("[config, outbounds, 0, tls]"));
    e.select(row("[config, outbounds, 0, tls]"), QStringLiteral("map"));
    EXPECT_EQ(e.document()["outbounds"][0]["tls"]["new_key_added"], Json::object());
    // Committed without typing anything, so the field is still empty at this point.
    e.commitEdit(QStringLiteral("[config, outbounds, 0, tls, new_key_added]"), true);
    // Left empty, the new member takes the empty key.
    EXPECT_TRUE(e.document()["outbounds"][0]["tls"].contains(""));
    // List elements have no key to be filled in, so two adds in a row do not replace each other
    // and land in the order they were made.
    e.select(row("[config, endpoints]"), QStringLiteral("list"));
    e.select(row("[config, endpoints]"), QStringLiteral("string"));
    EXPECT_EQ(e.document()["endpoints"], Json::parse(R"([[], ""])"));
}

TEST_F(JsonEditorModelTest, DropDownsForKnownKeyPaths) {
    auto& e = open(R"({"outbounds": [{"type": "vless", "tls": {"utls": {"fingerprint": "x"}}},
                                      {"type": "selector"}],
                       "endpoints": [{"type": "warp"}]})");
    e.expandAll();
    const auto typeChoices =
        role("[config, outbounds, 0, type]", JsonEditorModel::ChoicesRole).toStringList();
    EXPECT_EQ(typeChoices.size(), 20);
    EXPECT_EQ(typeChoices.first(), QStringLiteral("vless"));
    EXPECT_EQ(typeChoices.last(), QStringLiteral("anytls"));
    struct Case {
        const char* pathText;
        const char* hint;
        int index;
    };
    // The index is the position of the stored value in its choice list, or -1 for a value that is
    // not in it, as with selector and the fingerprint x. The key path picks the list, so type
    // under endpoints shows a hint of its own.
    for (const auto& c :
         {Case{"[config, outbounds, 0, type]", "Select .type", 0},
          Case{"[config, outbounds, 1, type]", "Select .type", -1},
          Case{"[config, outbounds, 0, tls, utls, fingerprint]", "Select .tls.utls.fingerprint",
               -1},
          Case{"[config, endpoints, 0, type]", "Select config.endpoints.type", 1}}) {
        SCOPED_TRACE(c.pathText);
        EXPECT_EQ(role(c.pathText, JsonEditorModel::ChoiceHintRole).toString(),
                  QString::fromUtf8(c.hint));
        EXPECT_EQ(role(c.pathText, JsonEditorModel::ChoiceIndexRole).toInt(), c.index);
    }
    e.setChoice(row("[config, outbounds, 1, type]"), QStringLiteral("direct"));
    EXPECT_EQ(e.document()["outbounds"][1]["type"], "direct");
    EXPECT_EQ(role("[config, outbounds, 1, type]", JsonEditorModel::ChoiceIndexRole).toInt(), 13);
    EXPECT_TRUE(
        role("[config, outbounds, 0, tls]", JsonEditorModel::ChoicesRole).toStringList().isEmpty());
}

// The commit rule: only a changed field writes, a text stays a text, and a
// number or null follows the number syntax.
TEST_F(JsonEditorModelTest, CommitsOnlyRealChanges) {
    struct Case {
        const char* name;
        const char* pathText;
        bool key;
        const char* typed;
        const char* expected;  // the outbound afterwards
        bool reported;
    };
    // listen is text made of digits, extra is null, and name holds the placeholder for new keys as
    // its value. With these the cases can tell what a field is from what its text looks like.
    const char* outbound =
        R"({"listen": "1080", "server_port": 1080, "extra": null, "name": "new_key_added"})";
    // A rename takes the member out and puts it back at the end, unless the new key already
    // exists: then the value lands in that member's place, as with name onto server_port, where
    // 1080 gives way. Surrounding spaces do not count, so " listen " is no change.
    for (
        const auto& c : {
            Case{
                "unchanged text that reads as a number", "listen", false, "1080",
                R"({"listen": "1080", "server_port": 1080, "extra": null, "name": "new_key_added"})",
                false},
            Case{
                "number edited", "server_port", false, "1081",
                R"({"listen": "1080", "server_port": 1081, "extra": null, "name": "new_key_added"})",
                true},
            Case{
                "text edited to digits", "listen", false, "1081",
                R"({"listen": "1081", "server_port": 1080, "extra": null, "name": "new_key_added"})",
                true},
            Case{"text trimmed", "listen", false, "  x ",
                 R"({"listen": "x", "server_port": 1080, "extra": null, "name": "new_key_added"})",
                 true},
            Case{
                "unchanged null", "extra", false, "null",
                R"({"listen": "1080", "server_port": 1080, "extra": null, "name": "new_key_added"})",
                false},
            Case{"null edited to a number", "extra", false, "-5",
                 R"({"listen": "1080", "server_port": 1080, "extra": -5, "name": "new_key_added"})",
                 true},
            Case{"hexadecimal", "server_port", false, "0x1F",
                 R"({"listen": "1080", "server_port": 31, "extra": null, "name": "new_key_added"})",
                 true},
            Case{
                "real with exponent", "server_port", false, "1.5e3",
                R"({"listen": "1080", "server_port": 1500.0, "extra": null, "name": "new_key_added"})",
                true},
            Case{
                "not finite stays text", "server_port", false, "NaN",
                R"({"listen": "1080", "server_port": "NaN", "extra": null, "name": "new_key_added"})",
                true},
            Case{
                "the new-member text as a value", "name", false, "new_key_added",
                R"({"listen": "1080", "server_port": 1080, "extra": null, "name": "new_key_added"})",
                false},
            Case{
                "unchanged key keeps its place", "listen", true, " listen ",
                R"({"listen": "1080", "server_port": 1080, "extra": null, "name": "new_key_added"})",
                false},
            Case{
                "renamed key moves last", "listen", true, "listen_port",
                R"({"server_port": 1080, "extra": null, "name": "new_key_added", "listen_port": "1080"})",
                true},
            Case{"digits as a key stay text", "extra", true, "42",
                 R"({"listen": "1080", "server_port": 1080, "name": "new_key_added", "42": null})",
                 true},
            Case{"renamed onto another key merges in its place", "name", true, "server_port",
                 R"({"listen": "1080", "server_port": "new_key_added", "extra": null})", true},
        }) {
        SCOPED_TRACE(c.name);
        // open() does not empty the list, and the count at the end of the loop is meant per case.
        reports.clear();
        auto& e = open(std::string(R"({"outbounds": [)") + outbound + "]}");
        e.toggle(row("[config, outbounds, 0]"));
        const auto pathText = std::string("[config, outbounds, 0, ") + c.pathText + "]";
        e.beginEdit(row(pathText.c_str()), c.key);
        // A field opens with the text it shows, or the key for a key edit, and this is what the
        // typed text is measured against.
        EXPECT_EQ(e.editText(),
                  c.key ? QString::fromUtf8(c.pathText)
                        : role(pathText.c_str(), JsonEditorModel::ValueTextRole).toString());
        e.setEditText(QString::fromUtf8(c.typed));
        e.commitEdit(QString::fromStdString(pathText), c.key);
        timers.advance(ms(500));
        // Compared as dumped text because that also shows the order of the members and the
        // difference between 1500 and 1500.0, which count as equal when compared as JSON values.
        EXPECT_EQ(e.document()["outbounds"][0].dump(), Json::parse(c.expected).dump());
        EXPECT_EQ(reports.size(), c.reported ? 1u : 0u);
    }
}

// The rows are made when asked: a value edited in place leaves every row
// where it is, and while a parse replaces the whole document every row the
// model still holds reads as a row of the new one.
TEST_F(JsonEditorModelTest, RowsStayReadableThroughEveryChange) {
    auto& e = open(kTwoOutbounds);
    e.expandAll();
    int moved = 0;
    QStringList seen;
    // Runs inside the model's own signals, so it reads the rows between a removal and the
    // insertion that follows, and not just after the change is complete.
    const auto readAll = [&] {
        ++moved;
        for (int i = 0; i < e.rowCount(); ++i) {
            seen << role(e.row(i).pathText.toUtf8().constData(), JsonEditorModel::KeyTextRole)
                        .toString();
        }
    };
    QObject::connect(&e, &QAbstractItemModel::rowsRemoved, readAll);
    QObject::connect(&e, &QAbstractItemModel::rowsInserted, readAll);
    edit("[config, outbounds, 0, server_port]", false, QStringLiteral("8443"));
    // Neither signal was sent: an edit in place changes the value without removing or inserting
    // rows.
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(role("[config, outbounds, 0, server_port]", JsonEditorModel::ValueTextRole),
              QStringLiteral("8443"));

    e.parseData(QStringLiteral(R"({"outbounds": [{"type": "direct", "tag": "d"}], "x": 1})"));
    timers.advance(ms(500));
    EXPECT_GT(moved, 0);
    EXPECT_TRUE(seen.contains(QStringLiteral("type")));
    // Expansion is kept by path. expandAll() had opened outbound 0, and the outbound 0 of the new
    // document has the same path, so its members show at once.
    EXPECT_EQ(pathTexts(),
              (std::vector<std::string>{"[config]", "[config, outbounds]", "[config, outbounds, 0]",
                                        "[config, outbounds, 0, type]",
                                        "[config, outbounds, 0, tag]", "[config, x]"}));
}

TEST_F(JsonEditorModelTest, ListElementsShowIndicesAndDeleteMovesLaterOnesUp) {
    auto& e = open(R"({"outbounds": [], "hosts": ["a", "b", "c"]})");
    // hosts is not among the containers that start expanded, so its elements have no rows before
    // this.
    e.toggle(row("[config, hosts]"));
    EXPECT_TRUE(e.row(row("[config, hosts, 1]")).inList);
    EXPECT_EQ(e.row(row("[config, hosts, 1]")).keyText, QStringLiteral("1"));
    // The key of a list element is its index, so a request to edit it is ignored.
    e.beginEdit(row("[config, hosts, 1]"), true);
    EXPECT_FALSE(role("[config, hosts, 1]", JsonEditorModel::KeyEditingRole).toBool());
    e.select(row("[config, hosts, 1]"), QStringLiteral("delete"));
    EXPECT_EQ(e.document()["hosts"], Json::parse(R"(["a", "c"])"));
    // c has moved from index 2 to 1, which leaves the path with index 2 without a row. The edit
    // below reaches the element under its new index.
    EXPECT_EQ(e.row(row("[config, hosts, 1]")).valueText, QStringLiteral("c"));
    EXPECT_LT(e.rowOf(QStringLiteral("[config, hosts, 2]")), 0);
    edit("[config, hosts, 1]", false, QStringLiteral("d"));
    EXPECT_EQ(e.document()["hosts"], Json::parse(R"(["a", "d"])"));
}

TEST_F(JsonEditorModelTest, BooleansToggleThroughTheirCheckBox) {
    auto& e = open(kTwoOutbounds);
    e.expandAll();
    const int at = row("[config, outbounds, 0, tls, enabled]");
    EXPECT_TRUE(e.row(at).boolValue);
    e.setBool(at, false);
    EXPECT_EQ(e.document()["outbounds"][0]["tls"]["enabled"], false);
    // The change was made in place, so the row number taken before it still points at the same
    // member.
    EXPECT_FALSE(e.row(at).boolValue);
}

TEST_F(JsonEditorModelTest, ReadOnlyEditsNothing) {
    // The member carries the name given to freshly added ones; in a read-only editor its key must
    // not open for editing.
    auto& e = open(R"({"outbounds": [{"new_key_added": 1, "tag": "a"}]})", true);
    e.expandAll();
    const char* added = "[config, outbounds, 0, new_key_added]";
    EXPECT_TRUE(e.menuEntries(row("[config, outbounds]")).isEmpty());
    EXPECT_FALSE(role(added, JsonEditorModel::KeyEditingRole).toBool());
    // From here the changing calls are made directly, as if a view still offered them: a template,
    // a text edit, a check box, typed text and a flush. The document has to come out unchanged and
    // without a report.
    e.select(row("[config, outbounds]"), QStringLiteral("vless"));
    e.beginEdit(row("[config, outbounds, 0, tag]"), false);
    EXPECT_FALSE(role("[config, outbounds, 0, tag]", JsonEditorModel::ValueEditingRole).toBool());
    e.setEditText(QStringLiteral("b"));
    e.commitEdit(QStringLiteral("[config, outbounds, 0, tag]"), false);
    e.setBool(row("[config, outbounds, 0, tag]"), true);
    e.parseData(QStringLiteral("{}"));
    e.flush();
    timers.advance(ms(1000));
    EXPECT_EQ(e.document(), Json::parse(R"({"outbounds": [{"new_key_added": 1, "tag": "a"}]})"));
    EXPECT_TRUE(reports.empty());
    // Looking around still works.
    e.collapseAll();
    e.copy();
    EXPECT_TRUE(clipboard.content);
}

TEST(JsonEditorTablesTest, HoldTheTemplatesSnippetsAndChoiceLists) {
    const auto& tables = JsonEditorTables::instance();
    // The same 16 names form the template section of the menus, so a template added to the table
    // also has to go into the list of the menu test.
    EXPECT_EQ(tables.outboundTemplates().size(), 16u);
    std::size_t snippets = 0;
    for (const auto& group : tables.snippetGroups()) {
        snippets += group.at("snippets").size();
    }
    EXPECT_EQ(tables.snippetGroups().size(), 3u);
    EXPECT_EQ(snippets, 12u);
    EXPECT_EQ(tables.choiceListCount(), 14u);
    // These are the values a menu add writes for simple types: "num" puts 0 into the document and
    // "bool" puts false.
    EXPECT_EQ(tables.primitiveDefaults(),
              Json::parse(R"({"string": "", "num": 0, "bool": false})"));
    EXPECT_FALSE(tables.outboundTemplates().at("warp").contains("tag"));
    const auto& dnstt = tables.outboundTemplates().at("dnstt");
    EXPECT_EQ(dnstt.at("resolvers").size(), 2u);
    for (const auto& resolver : dnstt.at("resolvers")) {
        EXPECT_TRUE(QString::fromStdString(resolver.get<std::string>()).endsWith(":53"));
    }
    EXPECT_TRUE(QString::fromStdString(dnstt.at("domain").get<std::string>())
                    .endsWith(QStringLiteral("example.com")));
    EXPECT_EQ(tables.outboundTemplates().at("wireguard").begin().key(), "type");
}

TEST(JsonTextFormsTest, ReadsNumbersAsTheFieldsDo) {
    struct Case {
        const char* text;
        const char* json;  // "" for not a number
    };
    // Hexadecimal takes a sign and either case of x, so -0X10 is -16. Twenty nines do not fit into
    // 64 bits and become the real number 1e+20, while 1e999 is beyond the range of a double and is
    // refused like NaN and Infinity.
    for (const auto& c :
         {Case{"42", "42"}, Case{"-7", "-7"}, Case{"+3", "3"}, Case{"0x1f", "31"},
          Case{"-0X10", "-16"}, Case{"1.25", "1.25"}, Case{".5", "0.5"}, Case{"2e3", "2000.0"},
          Case{"99999999999999999999", "1e+20"}, Case{"NaN", ""}, Case{"Infinity", ""},
          Case{"1e999", ""}, Case{"12ab", ""}, Case{"", ""}, Case{"0x", ""}, Case{"1 2", ""}}) {
        SCOPED_TRACE(c.text);
        const auto number = JsonTextForms::number(QString::fromUtf8(c.text));
        if (*c.json == '\0') {
            EXPECT_FALSE(number);
        } else {
            ASSERT_TRUE(number);
            // Compared as dumped text, so 2e3 has to come out as the real number 2000.0 and not as
            // the integer 2000.
            EXPECT_EQ(number->dump(), c.json);
        }
    }
}

}  // namespace
