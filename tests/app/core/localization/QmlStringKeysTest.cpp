/*
 * Scans QML sources for uses of Strings.tr and checks each against the English table, so that a
 * wrong key fails a test instead of showing up in a view. checkQml() finds the uses in one text
 * and returns a line per problem. One test proves the checker on a sample with known mistakes, and
 * the other runs it over the QML files below the application's source directory.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "core/localization/LocaleTableStore.h"

namespace velqor {
namespace {

// Views take texts as Strings.tr.t("key"), Strings.tr.f("key", {...}) and
// Strings.tr.rich("key", {...}), the key always a string literal. This finds
// every such use in a QML text and checks the key and the call against the
// English table; any other use of Strings.tr is reported, so no key escapes
// the check.
QStringList checkQml(const QString& fileName, const QString& source) {
    static const QRegularExpression use(QStringLiteral("\\bStrings\\s*\\.\\s*tr\\b"));
    // \G ties the match to the offset given to match(). Without it, a use with a variable key
    // would match the next correct call further down and go unreported. The closing [,)] rejects a
    // key joined from parts, such as "pages." + name.
    static const QRegularExpression call(QStringLiteral(
        R"re(\GStrings\s*\.\s*tr\s*\.\s*(t|f|rich)\s*\(\s*(?:"([^"\\]*)"|'([^'\\]*)')\s*[,)])re"));
    const auto& schema = *LocaleTableStore::english()->schema;
    QStringList problems;
    auto uses = use.globalMatch(source);
    while (uses.hasNext()) {
        const auto found = uses.next();
        const int line = static_cast<int>(source.left(found.capturedStart()).count('\n')) + 1;
        const QString where = QStringLiteral("%1:%2").arg(fileName).arg(line);
        const auto match = call.match(source, found.capturedStart());
        if (!match.hasMatch()) {
            problems << where + QStringLiteral(": Strings.tr is used without a literal key");
            continue;
        }
        const QString method = match.captured(1);
        // Group 2 holds a key in double quotes and group 3 one in single quotes; the group that
        // took no part is null.
        const QString key = match.captured(2).isNull() ? match.captured(3) : match.captured(2);
        const int index = schema.indexOf(key);
        if (index < 0) {
            problems << where + QStringLiteral(": [%1] is no key").arg(key);
            // Has to leave before schema.key(), which needs a valid index.
            continue;
        }
        const auto kind = schema.key(index).kind;
        // t() reads finished texts, f() those that need arguments, and rich() those with links.
        const bool fits = (method == "t" &&
                           (kind == TranslationKind::text || kind == TranslationKind::composed)) ||
                          (method == "f" && (kind == TranslationKind::parameterised ||
                                             kind == TranslationKind::plural)) ||
                          (method == "rich" && kind == TranslationKind::rich);
        if (!fits) {
            problems << where + QStringLiteral(": [%1] cannot be read with %2()").arg(key, method);
        }
    }
    return problems;
}

TEST(QmlStringKeys, CheckerFindsEveryMistake) {
    const QString sample = R"(
Text { text: Strings.tr.t("pages.settings.title") }
Text { text: Strings.tr.f('pages.proxies.delay.result', {delay: 3}) }
Text { text: Strings.tr.rich("dialogs.warpLicense.description", {tos: "a", privacy: "b"}) }
Text { text: Strings.tr.t("pages.setings.title") }
Text { text: Strings.tr.t("pages.proxies.delay.result") }
Text { text: Strings.tr.t(someKey) }
Text { property var table: Strings.tr }
)";
    const auto problems = checkQml("Sample.qml", sample);
    ASSERT_EQ(problems.size(), 4) << problems.join('\n').toStdString();
    EXPECT_TRUE(problems[0].startsWith("Sample.qml:5: [pages.setings.title] is no key"));
    EXPECT_TRUE(problems[1].contains("cannot be read with t()"));
    EXPECT_TRUE(problems[2].startsWith("Sample.qml:7:"));
    EXPECT_TRUE(problems[3].startsWith("Sample.qml:8:"));
}

TEST(QmlStringKeys, EveryKeyTheViewsUseExists) {
    // If the variable is not set, the path becomes "/src/app" and the check below normally ends
    // the test.
    const QString root = qEnvironmentVariable("VELQOR_SOURCE_DIR") + QStringLiteral("/src/app");
    ASSERT_TRUE(QFile::exists(root)) << root.toStdString();
    QStringList problems;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        problems << checkQml(path.mid(root.size() + 1), QString::fromUtf8(file.readAll()));
        ++files;
    }
    // Without this, a search that finds no QML file would pass with an empty list of problems.
    EXPECT_GT(files, 0);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

}  // namespace
}  // namespace velqor
