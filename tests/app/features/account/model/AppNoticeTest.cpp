/*
 * Checks how a notice is read from JSON, how its content hash is formed and which of its texts a
 * language gets. Reading has three outcomes: an error, no notice, or a notice; the first lives in
 * an outer result and the other two in an optional inside it. The hash is compared with fixed
 * digests, so a change to its input layout shows up here.
 */
#include <gtest/gtest.h>

#include "features/account/model/AppNotice.h"

namespace velqor {
namespace {

using Json = nlohmann::ordered_json;

TEST(AppNotice, FromJson) {
    struct Case {
        const char* json;
        // "none", "error", or the expected notice's fields joined by "|".
        const char* expected;
    };
    // A null or missing id or message means no notice, but a wrong type is an error even when the
    // other one is missing: {"message":5} fails. An empty id is accepted, an empty message is not.
    // In "n1|m||info|" the missing severity has become "info", and the missing messageFa and url
    // are empty.
    const Case cases[] = {
        {"null", "none"},
        {"{}", "none"},
        {R"({"message":"m"})", "none"},
        {R"({"id":null,"message":"m"})", "none"},
        {R"({"id":"n1"})", "none"},
        {R"({"id":"n1","message":null})", "none"},
        {R"({"id":"n1","message":""})", "none"},
        // The first two are judged before the others are read.
        {R"({"id":"n1","message":"","severity":5})", "none"},
        {R"({"message":5})", "error"},
        {R"({"id":null,"message":[]})", "error"},
        {R"({"id":5,"message":"m"})", "error"},
        {R"({"id":"n1","message":5})", "error"},
        {R"({"id":"n1","message":"m","messageFa":true})", "error"},
        {R"({"id":"n1","message":"m","severity":{}})", "error"},
        {R"({"id":"n1","message":"m","url":[]})", "error"},
        {"[]", "error"},
        {R"({"id":"n1","message":"m"})", "n1|m||info|"},
        {R"({"id":"","message":"m","messageFa":null,"severity":null,"url":null})", "|m||info|"},
        {R"({"id":"n2","message":"m","messageFa":"پ","severity":"critical","url":"https://x.example","extra":1})",
         "n2|m|پ|critical|https://x.example"},
    };
    for (const auto& c : cases) {
        const auto notice = AppNotice::fromJson(Json::parse(c.json));
        const QString expected = QString::fromUtf8(c.expected);
        if (expected == QStringLiteral("error")) {
            EXPECT_FALSE(notice.has_value()) << c.json;
            continue;
        }
        // The streamed text is evaluated only when the assertion fails, so error() is read only
        // when there is no value.
        ASSERT_TRUE(notice.has_value()) << c.json << ": " << notice.error().toStdString();
        if (expected == QStringLiteral("none")) {
            // The arrow reaches the inner optional: reading succeeded and found no notice.
            EXPECT_FALSE(notice->has_value()) << c.json;
            continue;
        }
        ASSERT_TRUE(notice->has_value()) << c.json;
        const auto& n = **notice;
        EXPECT_EQ(QStringList({n.id, n.message, n.messageFa, n.severity, n.url}).join('|'),
                  expected)
            << c.json;
    }
}

TEST(AppNotice, ContentHashIsTheDigestOfTheFourTextsAndIgnoresTheId) {
    const AppNotice notice{QStringLiteral("n1"), QStringLiteral("Service maintenance tonight"),
                           QStringLiteral("تعمیرات سرویس امشب"), QStringLiteral("warning"),
                           QStringLiteral("https://status.example.com/a")};
    // printf '<message>\0<messageFa>\0<severity>\0<url>' | sha256sum
    EXPECT_EQ(notice.contentHash(),
              "8f16502be49ee7d350f8bd1af5bf9af553422da7c9ecf9f886c0cc527ea9e6d0");
    // Empty texts still count: separators are bytes, not string ends.
    EXPECT_EQ((AppNotice{QStringLiteral("x"), QStringLiteral("m"), {}, QStringLiteral("info"), {}})
                  .contentHash(),
              "8ea6e6121cb38cea2521d3a6f10ac694cfb00e115ca5342d77052312c7de9d0a");

    AppNotice renamed = notice;
    renamed.id = QStringLiteral("n2");
    EXPECT_EQ(renamed.contentHash(), notice.contentHash());
    // Each of the four texts is changed on its own, so leaving one out of the hash would fail
    // here.
    for (QString AppNotice::*field :
         {&AppNotice::message, &AppNotice::messageFa, &AppNotice::severity, &AppNotice::url}) {
        AppNotice changed = notice;
        changed.*field += QStringLiteral("!");
        EXPECT_NE(changed.contentHash(), notice.contentHash());
    }
    // Moving text across a separator changes the hash.
    const AppNotice shifted{{}, QStringLiteral("ab"), QStringLiteral("c"), {}, {}};
    const AppNotice shiftedBack{{}, QStringLiteral("a"), QStringLiteral("bc"), {}, {}};
    // Without separators both would hash "abc"; with them the inputs are "ab", 0, "c", 0, 0 and
    // "a", 0, "bc", 0, 0.
    EXPECT_NE(shifted.contentHash(), shiftedBack.contentHash());
}

TEST(AppNotice, MessageForPicksThePersianTextOnlyForFa) {
    const AppNotice both{QStringLiteral("n"),
                         QStringLiteral("hello"),
                         QStringLiteral("سلام"),
                         QStringLiteral("info"),
                         {}};
    const AppNotice englishOnly{
        QStringLiteral("n"), QStringLiteral("hello"), {}, QStringLiteral("info"), {}};
    struct Case {
        const AppNotice* notice;
        const char* language;
        QString expected;
    };
    // Only the exact text "fa" selects the Persian message; "fa-IR" gets the default one, so
    // callers must pass the bare language code. A notice without a Persian text falls back to
    // message and doesn't show an empty one.
    for (const auto& c :
         {Case{&both, "fa", QStringLiteral("سلام")}, Case{&both, "fa-IR", QStringLiteral("hello")},
          Case{&both, "en", QStringLiteral("hello")}, Case{&both, "", QStringLiteral("hello")},
          Case{&englishOnly, "fa", QStringLiteral("hello")}}) {
        EXPECT_EQ(c.notice->messageFor(QString::fromLatin1(c.language)), c.expected) << c.language;
    }
}

}  // namespace
}  // namespace velqor
