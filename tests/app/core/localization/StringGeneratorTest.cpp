#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace velqor {
namespace {

// The build-time generator: it fails the build on a broken table and writes
// its output only when the content changes.
class StringGeneratorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write("en.json", R"({"g": {"title": "Title", "delete": "Delete",
            "n": {"@template": "{x} left", "@params": {"x": "int"}}}, "h": {"x": "X"}})");
    }

    void write(const QString& name, const char* content) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    struct Run {
        int exitCode = -1;
        QString errors;
    };

    Run run(const QStringList& tables, const QString& out) {
        QProcess process;
        QStringList args = {"--out", out};
        for (const auto& table : tables) {
            args << dir.filePath(table);
        }
        process.start(qEnvironmentVariable("VELQOR_BUILD_DIR") + "/velqor-stringgen", args);
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir dir;
};

TEST_F(StringGeneratorTest, WritesAccessorsOnlyWhenTheyChange) {
    write("fr.json", R"({"g": {"title": "Titre", "delete": "Supprimer",
        "n": {"@template": "il reste {x}"}}, "h": {"x": "X"}})");
    const QString out = dir.filePath("out");
    const auto first = run({"en.json", "fr.json"}, out);
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    QFile header(out + "/TranslationGroups.h");
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(header.readAll());
    EXPECT_TRUE(text.contains("class TranslationsGEn {"));
    EXPECT_TRUE(text.contains("QString delete_() const;"));
    EXPECT_TRUE(text.contains("QString n(qint64 x) const;"));
    EXPECT_TRUE(text.contains("const TranslationsGEn& g() const;"));

    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QString name :
         {"TranslationKey.h", "TranslationGroups.h", "TranslationGroups.cpp"}) {
        QFile file(out + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(run({"en.json", "fr.json"}, out).exitCode, 0);
    for (const QString name :
         {"TranslationKey.h", "TranslationGroups.h", "TranslationGroups.cpp"}) {
        EXPECT_LT(QFileInfo(out + "/" + name).lastModified(), past.addSecs(60))
            << name.toStdString() << " was written again";
    }
}

TEST_F(StringGeneratorTest, BrokenTablesFailTheBuild) {
    struct Case {
        const char* name;
        const char* locale;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"misspelled key", R"({"g": {"titel": "Titre"}})", "[g.titel] is no key"},
        {"missing key", R"({"g": {"title": "Titre", "delete": "Supprimer"}, "h": {"x": "X"}})",
         "[g.n] is missing"},
        {"unknown parameter",
         R"({"g": {"title": "T", "delete": "S", "n": {"@template": "{y}"}}, "h": {"x": "X"}})",
         "unknown parameter [y]"},
    };
    for (const auto& c : cases) {
        write("fr.json", c.locale);
        const QString out = dir.filePath(QStringLiteral("out-") + c.name);
        const auto result = run({"en.json", "fr.json"}, out);
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_TRUE(result.errors.contains("fr.json: error:")) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(c.error)) << result.errors.toStdString();
        EXPECT_FALSE(QFile::exists(out + "/TranslationGroups.h")) << c.name;
    }
}

}  // namespace
}  // namespace velqor
