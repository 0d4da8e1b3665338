/*
 * Runs the velqor-stringgen program from the build directory on small tables and checks its exit
 * code, its error output and the files it writes. The fixture writes an English table, each test
 * adds a French one, and run() starts the program with an output directory and the table paths.
 * One test covers the generated accessors and a repeated run that must leave the files alone. The
 * other breaks a complete French table in one place at a time and expects a precise error and no
 * header.
 */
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
    // The English table has one entry of each kind the tests need: plain texts, a template with
    // typed parameters, a composed and a rich entry, and h.y, which is marked as English only.
    // "delete" is there because it is a C++ keyword.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write("en.json", R"({"@englishOnly": ["h.y"],
            "g": {"title": "Title", "delete": "Delete", "ex": "a or b",
            "n": {"@template": "{x} left of {y}", "@params": {"x": "int", "y": "text"}},
            "valid": {"@compose": ["Valid like\n", {"@ref": "g.ex"}]},
            "terms": {"@rich": ["Agree to ", {"@link": "tap", "@ref": "g.title"},
                                " and ", {"@link": "more", "@text": "More"}]}},
            "h": {"x": "X", "y": "Y"}})");
    }

    void write(const QString& name, const char* content) {
        QFile file(dir.filePath(name));
        // fr.json is written again for each broken case, so nothing of the previous, perhaps
        // longer, text may remain.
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
        // waitForFinished() returns false if the program does not start or needs more than 30
        // seconds, so both count as failures here.
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir dir;
};

// A complete French table of the fixture; the failing cases each change one part.
constexpr const char* kFrenchFixture =
    R"({"g": {"title": "Titre", "delete": "Supprimer", "ex": "a ou b",
    "n": {"@template": "il reste {x} sur {y}"},
    "valid": {"@compose": ["Valide comme\n", {"@ref": "g.ex"}]},
    "terms": {"@rich": ["Accepter ", {"@link": "tap", "@ref": "g.title"}, " et ", {"@link": "more", "@text": "Plus"}]}},
    "h": {"x": "X"}})";

TEST_F(StringGeneratorTest, WritesAccessorsOnlyWhenTheyChange) {
    write("fr.json", kFrenchFixture);
    const QString out = dir.filePath("out");
    const auto first = run({"en.json", "fr.json"}, out);
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    QFile header(out + "/TranslationGroups.h");
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(header.readAll());
    EXPECT_TRUE(text.contains("class TranslationsGEn {"));
    // The key "delete" gets an underscore because a C++ method cannot have that name.
    EXPECT_TRUE(text.contains("QString delete_() const;"));
    // The parameter types come from @params: "int" becomes qint64 and "text" a const QString&.
    EXPECT_TRUE(text.contains("QString n(qint64 x, const QString& y) const;"));
    EXPECT_TRUE(text.contains("const TranslationsGEn& g() const;"));

    // The files are dated one day back before the second run. A file left alone keeps that time,
    // while one written again would be about a day newer, far beyond the 60 seconds allowed below.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QString name :
         {"TranslationKey.h", "TranslationGroups.h", "TranslationGroups.cpp"}) {
        QFile file(out + "/" + name);
        // ReadWrite keeps the content. WriteOnly would empty the file, and the second run would
        // then rightly write it again.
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
    // Each case replaces one part of the complete table.
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* error;
    };
    // `error` has to appear somewhere in the output, so further messages do no harm: renaming
    // "title" to "titel", for example, also leaves g.title without a text.
    const std::vector<Case> cases = {
        {"misspelled key", R"("title": "Titre")", R"("titel": "Titre")", "[g.titel] is no key"},
        {"missing key", R"("delete": "Supprimer",)", "", "[g.delete] is missing"},
        {"English-only key", R"("h": {"x": "X"})", R"("h": {"x": "X", "y": "Y"})",
         "[h.y] is shown in English in every locale"},
        {"unknown parameter", "il reste {x} sur {y}", "il reste {x} sur {z}",
         "unknown parameter [z]"},
        {"template drops a parameter", "il reste {x} sur {y}", "il reste {x}",
         "[g.n] does not use the parameter [y]"},
        {"lead-in without its line break", R"("Valide comme\n")", R"("Valide comme ")",
         "[g.valid] needs a line break right before the embedded [g.ex]"},
        {"composed entry embeds another key", R"(["Valide comme\n", {"@ref": "g.ex"}])",
         R"(["Valide comme\n", {"@ref": "g.delete"}])",
         "[g.valid] embeds [g.delete], but English embeds [g.ex]"},
        {"links out of order",
         R"(["Accepter ", {"@link": "tap", "@ref": "g.title"}, " et ", {"@link": "more", "@text": "Plus"}])",
         R"(["Plus ", {"@link": "more", "@text": "Plus"}, " et ", {"@link": "tap", "@ref": "g.title"}])",
         "[g.terms] builds its links as [more], [tap], but English as [tap], [more]"},
        {"link shows another entry", R"({"@link": "tap", "@ref": "g.title"})",
         R"({"@link": "tap", "@text": "Conditions"})",
         "[g.terms] link [tap] must show the entry [g.title]"},
    };
    {
        // The unchanged table must pass first; otherwise the failures below could come from the
        // fixture and not from the replaced part.
        write("fr.json", kFrenchFixture);
        const auto valid = run({"en.json", "fr.json"}, dir.filePath("out-valid"));
        ASSERT_EQ(valid.exitCode, 0) << valid.errors.toStdString();
    }
    for (const auto& c : cases) {
        const QString french = QString::fromUtf8(kFrenchFixture);
        // If `from` no longer occurs in the fixture, replace() would change nothing and the case
        // would run on a valid table.
        ASSERT_TRUE(french.contains(QString::fromUtf8(c.from))) << c.name;
        write("fr.json", QString(french)
                             .replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to))
                             .toUtf8()
                             .constData());
        // Each case has its own output directory, so a header found there below could not come
        // from the valid run or another case.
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
