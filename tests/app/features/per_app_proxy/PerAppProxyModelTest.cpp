/*
 * Checks the value types of the per-app proxy: the arithmetic of package marks, the backup with
 * its equality and text form, and the backup's JSON. The JSON has two layers. encode and decode
 * turn a backup into a document and back, and toFileBytes and fromFileBytes wrap that document as
 * one JSON string for a file. Damaged, wrongly shaped or very deep input must come back as a
 * failure with a short text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "features/per_app_proxy/model/PerAppProxyBackup.h"
#include "features/per_app_proxy/model/PerAppProxyBackupJson.h"
#include "features/per_app_proxy/model/PkgFlag.h"

using namespace velqor;

// The two user marks exclude each other: adding 1 takes 2 away, so 6 becomes 5, and adding 2 takes
// 1 away, so 5 becomes 6. Adding 4 leaves the others alone, so 3 becomes 7. Removing clears just
// the one bit and does nothing if it is not set. The tick box is false whenever 2 is set, else
// true with 1, else without a value, as for 0 and 4.
TEST(PkgFlagTest, AddRemoveAndTickBox) {
    struct Case {
        qint64 flags;
        qint64 addUser, addForced, addAuto;
        qint64 removeUser, removeForced, removeAuto;
        std::optional<bool> tick;
    };
    const std::vector<Case> cases = {
        {0, 1, 2, 4, 0, 0, 0, std::nullopt}, {1, 1, 2, 5, 0, 1, 1, true},
        {2, 1, 2, 6, 2, 0, 2, false},        {3, 1, 2, 7, 2, 1, 3, false},
        {4, 5, 6, 4, 4, 4, 0, std::nullopt}, {5, 5, 6, 5, 4, 5, 1, true},
        {6, 5, 6, 6, 6, 4, 2, false},        {7, 5, 6, 7, 6, 5, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(pkgFlagAdd(PkgFlag::userSelection, c.flags), c.addUser);
        EXPECT_EQ(pkgFlagAdd(PkgFlag::forceDeselection, c.flags), c.addForced);
        EXPECT_EQ(pkgFlagAdd(PkgFlag::autoSelection, c.flags), c.addAuto);
        EXPECT_EQ(pkgFlagRemove(PkgFlag::userSelection, c.flags), c.removeUser);
        EXPECT_EQ(pkgFlagRemove(PkgFlag::forceDeselection, c.flags), c.removeForced);
        EXPECT_EQ(pkgFlagRemove(PkgFlag::autoSelection, c.flags), c.removeAuto);
        EXPECT_EQ(checkboxValue(c.flags), c.tick);
    }
}

TEST(PerAppProxyBackupTest, ValueSemanticsAndTextForms) {
    PerAppProxyBackup a{{{"x", "y"}, {}}, {{}, {"z"}}};
    PerAppProxyBackup b = a;
    EXPECT_EQ(a, b);
    // The lists compare in order, so the same names the other way round make a different backup.
    // The text of a below also shows that changing the copy left the original alone.
    b.include.selected = {"y", "x"};
    EXPECT_NE(a, b);
    EXPECT_EQ(a.toString(),
              "PerAppProxyBackup(include: PerAppProxyBackupMode(selected: [x, y], deselected: []), "
              "exclude: PerAppProxyBackupMode(selected: [], deselected: [z]))");
}

// The exact text is compared, so spacing and key order are part of the format. QJsonObject sorts
// its keys and would put exclude before include, so its own output could not match.
TEST(PerAppProxyBackupJsonTest, EncodesTwoSpacesInKeyOrderWithoutFinalNewline) {
    EXPECT_EQ(PerAppProxyBackupJson::encode({}),
              "{\n"
              "  \"include\": {\n"
              "    \"selected\": [],\n"
              "    \"deselected\": []\n"
              "  },\n"
              "  \"exclude\": {\n"
              "    \"selected\": [],\n"
              "    \"deselected\": []\n"
              "  }\n"
              "}");
    PerAppProxyBackup backup;
    // Characters outside ASCII are written as they are, while the double quote in the other name
    // gets a backslash.
    backup.include.selected = {"com.a", "ünï"};
    backup.exclude.deselected = {"b\"q"};
    EXPECT_EQ(PerAppProxyBackupJson::encode(backup),
              "{\n"
              "  \"include\": {\n"
              "    \"selected\": [\n"
              "      \"com.a\",\n"
              "      \"ünï\"\n"
              "    ],\n"
              "    \"deselected\": []\n"
              "  },\n"
              "  \"exclude\": {\n"
              "    \"selected\": [],\n"
              "    \"deselected\": [\n"
              "      \"b\\\"q\"\n"
              "    ]\n"
              "  }\n"
              "}");
    EXPECT_EQ(PerAppProxyBackupJson::decode(PerAppProxyBackupJson::encode(backup)), backup);
}

// A missing key and a null both count as empty, and unknown keys are ignored at either level. A
// value of the wrong type refuses the whole document, even when it is a single list element. A
// JSON string holding "{}" is refused too: unwrapping is the task of fromFileBytes, not decode.
TEST(PerAppProxyBackupJsonTest, DecodesMissingAndNullAsEmptyAndRefusesOtherShapes) {
    struct Case {
        const char* text;
        std::optional<PerAppProxyBackup> expected;  // none: refused
    };
    const std::vector<Case> cases = {
        {"{}", PerAppProxyBackup{}},
        {R"({"include": null, "exclude": {"selected": null}})", PerAppProxyBackup{}},
        {R"({"include": {"selected": ["a"]}, "other": 1})", PerAppProxyBackup{{{"a"}, {}}, {}}},
        {R"({"exclude": {"deselected": ["d"], "x": [1]}})", PerAppProxyBackup{{}, {{}, {"d"}}}},
        {R"({"include": {"selected": [1]}})", std::nullopt},
        {R"({"include": {"selected": "a"}})", std::nullopt},
        {R"({"include": []})", std::nullopt},
        {R"({"include": "a"})", std::nullopt},
        {R"(["include"])", std::nullopt},
        {R"("{}")", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The result holds either a backup or an error text, so the error is read only where
        // decoding failed unexpectedly.
        const auto decoded = PerAppProxyBackupJson::decode(QString::fromUtf8(c.text));
        if (c.expected) {
            ASSERT_TRUE(decoded) << decoded.error().toStdString();
            EXPECT_EQ(*decoded, *c.expected);
        } else {
            EXPECT_FALSE(decoded);
        }
    }
}

TEST(PerAppProxyBackupJsonTest, FileHoldsTheDocumentAsOneJsonString) {
    // The document is encoded a second time for the file: its line breaks become \n and its quotes
    // \" inside one pair of outer quotes, which is what the checks on the start and the end look
    // for.
    const QString document = PerAppProxyBackupJson::encode({{{"a"}, {}}, {}});
    const QByteArray bytes = PerAppProxyBackupJson::toFileBytes(document);
    EXPECT_TRUE(bytes.startsWith("\"{\\n  \\\"include\\\": {\\n"));
    EXPECT_TRUE(bytes.endsWith("}\\n}\""));
    EXPECT_EQ(PerAppProxyBackupJson::fromFileBytes(bytes), document);
    // A tab becomes \t and the backslash is doubled, while ü stays as its UTF-8 bytes.
    EXPECT_EQ(PerAppProxyBackupJson::toFileBytes(QStringLiteral("tab\tü\\")),
              QByteArray("\"tab\\tü\\\\\""));

    // The document itself as a file, and files that are no JSON string, are refused.
    EXPECT_FALSE(PerAppProxyBackupJson::fromFileBytes(document.toUtf8()));
    EXPECT_FALSE(PerAppProxyBackupJson::fromFileBytes("5"));
    EXPECT_FALSE(PerAppProxyBackupJson::fromFileBytes("\"unterminated"));
    // The byte 0xFF occurs nowhere in valid UTF-8, so proper quotes around it are not enough.
    EXPECT_FALSE(PerAppProxyBackupJson::fromFileBytes(QByteArray("\"\xff\"")));
}

// A hostile backup (nested 50,000 deep, pasted or in a file) is refused as a
// failure, and no error text carries more than a short part of the input.
TEST(PerAppProxyBackupJsonTest, HostileDocumentsAreShortFailures) {
    // Far beyond the 512 levels named in the expected error. A parser that recursed once per level
    // could run out of stack at such a depth.
    const int depth = 50000;
    const QString deep = QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
    // Puts the nesting where a list element is expected, so the depth has to be limited for inner
    // values as well as for the document as a whole.
    const QString deepInList =
        QStringLiteral(R"({"include": {"selected": [)") + deep + QStringLiteral("]}}");
    // The element is an object with a text of 100,000 characters. The expected error names its
    // place and its type but quotes none of it.
    const QString bigElement = QStringLiteral(R"({"include": {"selected": [{"x": ")") +
                               QString(100000, QLatin1Char('y')) + QStringLiteral("\"}]}}");
    const struct {
        const char* name;
        QString text;
        const char* error;
    } cases[] = {
        {"nested as a whole", deep, "the backup is JSON nested deeper than 512 levels"},
        {"nested inside a list", deepInList, "the backup is JSON nested deeper than 512 levels"},
        {"a huge element", bigElement,
         "\"include\".\"selected\" holds a value that is not text but object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = PerAppProxyBackupJson::decode(c.text);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error(), QString::fromLatin1(c.error));
    }
    // The same document in a backup file.
    const auto file = PerAppProxyBackupJson::fromFileBytes(
        PerAppProxyBackupJson::toFileBytes(deep).replace("\"", ""));
    // The nested text holds only brackets, so removing the quotes strips just the outer pair that
    // toFileBytes added. What is left is a bare array, not a JSON string.
    ASSERT_FALSE(file);
    // The input has 100,000 characters, so this bound fails if the error text repeats it.
    EXPECT_LE(file.error().size(), 100);
}
