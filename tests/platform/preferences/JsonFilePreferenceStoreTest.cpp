#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/core/preferences/AwaitTask.h"
#include "platform/preferences/JsonFilePreferenceStore.h"

using namespace velqor::platform;
using velqor::testing::preferences::awaitTask;

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class JsonFilePreferenceStoreTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath("Velqor/preferences.json");
};

TEST_F(JsonFilePreferenceStoreTest, KeepsEveryKindAcrossReopening) {
    JsonFilePreferenceStore store(path);
    ASSERT_TRUE(awaitTask(store.open()));
    ASSERT_TRUE(awaitTask(store.set("flag", true)));
    ASSERT_TRUE(awaitTask(store.set("count", qint64{9007199254740993})));
    ASSERT_TRUE(awaitTask(store.set("whole-real", 5.0)));
    ASSERT_TRUE(awaitTask(store.set("real", 0.1)));
    ASSERT_TRUE(awaitTask(store.set("text", QString("a \"quoted\" ü text"))));
    ASSERT_TRUE(awaitTask(store.set("list", QStringList{"x", "", "y;z"})));
    ASSERT_TRUE(awaitTask(store.set("empty-list", QStringList{})));

    const auto text = QString::fromUtf8(readFile(path));
    EXPECT_TRUE(text.contains("\"whole-real\": 5.0")) << text.toStdString();

    JsonFilePreferenceStore reopened(path);
    const auto notes = awaitTask(reopened.open());
    ASSERT_TRUE(notes);
    EXPECT_TRUE(notes->isEmpty());
    EXPECT_EQ(reopened.get("flag"), PreferenceValue(true));
    EXPECT_EQ(reopened.get("count"), PreferenceValue(qint64{9007199254740993}));
    EXPECT_EQ(reopened.get("whole-real"), PreferenceValue(5.0));
    EXPECT_EQ(reopened.get("real"), PreferenceValue(0.1));
    EXPECT_EQ(reopened.get("text"), PreferenceValue(QString("a \"quoted\" ü text")));
    EXPECT_EQ(reopened.get("list"), PreferenceValue(QStringList{"x", "", "y;z"}));
    EXPECT_EQ(reopened.get("empty-list"), PreferenceValue(QStringList{}));
    EXPECT_EQ(reopened.keys().size(), 7);
}

TEST_F(JsonFilePreferenceStoreTest, RemoveAndClearPersist) {
    JsonFilePreferenceStore store(path);
    ASSERT_TRUE(awaitTask(store.open()));
    ASSERT_TRUE(awaitTask(store.set("a", QString("1"))));
    ASSERT_TRUE(awaitTask(store.set("b", QString("2"))));
    ASSERT_TRUE(awaitTask(store.remove("a")));
    ASSERT_TRUE(awaitTask(store.remove("never-there")));
    {
        JsonFilePreferenceStore reopened(path);
        ASSERT_TRUE(awaitTask(reopened.open()));
        EXPECT_EQ(reopened.keys(), QStringList{"b"});
    }
    ASSERT_TRUE(awaitTask(store.clear()));
    JsonFilePreferenceStore reopened(path);
    ASSERT_TRUE(awaitTask(reopened.open()));
    EXPECT_TRUE(reopened.keys().isEmpty());
}

TEST_F(JsonFilePreferenceStoreTest, FailedWriteIsReportedAndChangesNothing) {
    // The store's folder cannot be created: a file stands where it should be.
    writeFile(dir.filePath("blocked"), "not a folder");
    JsonFilePreferenceStore store(dir.filePath("blocked/Velqor/preferences.json"));
    ASSERT_TRUE(awaitTask(store.open()));

    const auto set = awaitTask(store.set("theme_mode", QString("dark")));
    ASSERT_FALSE(set);
    EXPECT_FALSE(set.error().isEmpty());
    EXPECT_FALSE(store.get("theme_mode").has_value());
    EXPECT_FALSE(awaitTask(store.clear()));
}

TEST_F(JsonFilePreferenceStoreTest, FailedWriteKeepsThePreviousValue) {
    JsonFilePreferenceStore store(path);
    ASSERT_TRUE(awaitTask(store.open()));
    ASSERT_TRUE(awaitTask(store.set("port", qint64{2334})));
    // Something else now stands where the file was: it cannot be replaced.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + "/occupied"));

    EXPECT_FALSE(awaitTask(store.set("port", qint64{9000})));
    EXPECT_FALSE(awaitTask(store.remove("port")));
    EXPECT_FALSE(awaitTask(store.clear()));
    EXPECT_EQ(store.get("port"), PreferenceValue(qint64{2334}));
    EXPECT_EQ(store.keys(), QStringList{"port"});
}

TEST_F(JsonFilePreferenceStoreTest, NonFiniteRealIsRefused) {
    JsonFilePreferenceStore store(path);
    ASSERT_TRUE(awaitTask(store.open()));
    EXPECT_FALSE(awaitTask(store.set("x", std::numeric_limits<double>::infinity())));
    EXPECT_FALSE(awaitTask(store.set("x", std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(store.get("x").has_value());
}

QStringList corruptCopies(const QString& path) {
    const QFileInfo file(path);
    return file.absoluteDir().entryList({file.fileName() + ".corrupt-*"}, QDir::Files, QDir::Name);
}

// A file the store cannot read is kept aside under a name of its own (every
// one of them), the note says where reading stopped, and the store starts
// empty.
TEST_F(JsonFilePreferenceStoreTest, CorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        QByteArray content;
        const char* reason;
    } cases[] = {
        {"cut short", R"({"theme_mode": "dark", "locale": )", "line 1, column 34"},
        {"not an object", R"(["theme_mode"])", "a JSON array, not an object"},
        {"not JSON", "\x01\x02garbage", "line 1, column 1"},
        {"a number beyond the double range", "{\n  \"ratio\": 1e400\n}", "line 2, column 16"},
        {"a lone surrogate", "{\n  \"name\": \"\\ud800\"\n}", "line 2, column 18"},
        {"nested too deep", QByteArray(600, '[') + QByteArray(600, ']'),
         "nested deeper than 512 levels"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        writeFile(path, c.content);
        JsonFilePreferenceStore store(path);
        const auto notes = awaitTask(store.open());
        ASSERT_TRUE(notes);
        ASSERT_EQ(notes->size(), 1);
        EXPECT_TRUE(notes->first().contains("started empty"));
        EXPECT_TRUE(notes->first().contains(c.reason)) << notes->first().toStdString();
        EXPECT_TRUE(store.keys().isEmpty());
        EXPECT_FALSE(QFile::exists(path));

        // Every damaged file so far is still there, this one with its bytes.
        const auto copies = corruptCopies(path);
        ASSERT_EQ(copies.size(), ++round);
        const auto kept = QFileInfo(path).absoluteDir().filePath(copies.last());
        EXPECT_TRUE(notes->first().contains(kept));
        EXPECT_EQ(readFile(kept), c.content);

        ASSERT_TRUE(awaitTask(store.set("locale", QString("fa"))));
        JsonFilePreferenceStore reopened(path);
        ASSERT_TRUE(awaitTask(reopened.open()));
        EXPECT_EQ(reopened.get("locale"), PreferenceValue(QString("fa")));
    }
}

// Temporary files of writes cut short are removed when the store opens;
// names that only look alike stay.
TEST_F(JsonFilePreferenceStoreTest, LeftoverTemporaryFilesAreRemovedOnOpening) {
    writeFile(path, R"({"keep": true})");
    const QStringList leftovers{"preferences.json.tmp-a1B2c3", "preferences.json.Ab12Cd",
                                "preferences.json.x9Y8z7"};
    for (const auto& name : leftovers) {
        writeFile(QFileInfo(path).absoluteDir().filePath(name), R"({"keep": false, "half)");
    }
    const QStringList others{"preferences.json.backup", "preferences.json.before-reset",
                             "preferences.json.corrupt-20260101-000000", "other.json.tmp-a1B2c3"};
    for (const auto& name : others) {
        writeFile(QFileInfo(path).absoluteDir().filePath(name),
                  name == "preferences.json.backup" ? "my notes" : "{}");
    }

    JsonFilePreferenceStore store(path);
    const auto notes = awaitTask(store.open());
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->size(), leftovers.size());
    EXPECT_EQ(store.get("keep"), PreferenceValue(true));
    const auto left = QFileInfo(path).absoluteDir().entryList(QDir::Files, QDir::Name);
    QStringList expected = others;
    expected << "preferences.json";
    expected.sort();
    EXPECT_EQ(left, expected);
}

// The file and its folder are for the owner only, also when an older
// version made them readable by everyone.
TEST_F(JsonFilePreferenceStoreTest, FileAndFolderAreOwnerOnly) {
    writeFile(path, R"({"keep": true})");
    const auto folder = QFileInfo(path).absolutePath();
    QFile::setPermissions(path, QFileDevice::Permissions(0x6644));
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7755));
    JsonFilePreferenceStore store(path);
    ASSERT_TRUE(awaitTask(store.open()));
    EXPECT_EQ(QFile::permissions(path) & 0x0077, 0);
    ASSERT_TRUE(awaitTask(store.set("x", true)));
    EXPECT_EQ(QFile::permissions(path) & 0x0077, 0);
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, 0);

    QFile::remove(path);
    JsonFilePreferenceStore fresh(path);
    ASSERT_TRUE(awaitTask(fresh.open()));
    ASSERT_TRUE(awaitTask(fresh.set("x", true)));
    EXPECT_EQ(QFile::permissions(path) & 0x0077, 0);
}

// A copy keeps the file as it is (replacing an older copy); with no file
// there is nothing to copy.
TEST_F(JsonFilePreferenceStoreTest, KeepCopyCopiesTheFileAsItIs) {
    JsonFilePreferenceStore store(path);
    ASSERT_TRUE(awaitTask(store.open()));
    const auto none = awaitTask(store.keepCopy("before-reset"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());

    ASSERT_TRUE(awaitTask(store.set("preferences_version", QString("1"))));
    const auto bytes = readFile(path);
    writeFile(path + ".before-reset", "older copy");
    const auto copy = awaitTask(store.keepCopy("before-reset"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, path + ".before-reset");
    EXPECT_EQ(readFile(*copy), bytes);
    EXPECT_EQ(QFile::permissions(*copy) & 0x0077, 0);
}

TEST_F(JsonFilePreferenceStoreTest, EmptyFileIsAnEmptyStore) {
    writeFile(path, "");
    JsonFilePreferenceStore store(path);
    const auto notes = awaitTask(store.open());
    ASSERT_TRUE(notes);
    EXPECT_TRUE(notes->isEmpty());
    EXPECT_TRUE(store.keys().isEmpty());
}

TEST_F(JsonFilePreferenceStoreTest, ValuesOfOtherKindsAreSkippedWithANote) {
    writeFile(path, R"({"ok": 1, "nothing": null, "object": {"a": 1}, "mixed": ["a", 1],
                        "huge": 18446744073709551615, "fine": ["a"]})");
    JsonFilePreferenceStore store(path);
    const auto notes = awaitTask(store.open());
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->size(), 4);
    EXPECT_EQ(store.keys(), (QStringList{"fine", "ok"}));
    EXPECT_EQ(store.get("ok"), PreferenceValue(qint64{1}));
}

TEST_F(JsonFilePreferenceStoreTest, UnreadableFileFailsOpening) {
    QDir().mkpath(path);  // a folder where the file should be
    JsonFilePreferenceStore store(path);
    const auto opened = awaitTask(store.open());
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().contains(path));
}

TEST_F(JsonFilePreferenceStoreTest, NothingIsWrittenBeforeOpening) {
    writeFile(path, R"({"keep": true})");
    JsonFilePreferenceStore store(path);
    EXPECT_FALSE(awaitTask(store.set("x", true)));
    EXPECT_FALSE(awaitTask(store.remove("keep")));
    EXPECT_FALSE(awaitTask(store.clear()));
    EXPECT_EQ(readFile(path), QByteArray(R"({"keep": true})"));
}

TEST(JsonFilePreferenceStorePath, FollowsXdgConfigHome) {
    const auto saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/some-config");
    EXPECT_EQ(JsonFilePreferenceStore::defaultPath(), "/tmp/some-config/Velqor/preferences.json");
    qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
