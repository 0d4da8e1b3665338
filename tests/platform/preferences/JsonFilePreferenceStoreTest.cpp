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

}  // namespace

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

TEST_F(JsonFilePreferenceStoreTest, CorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"cut short", R"({"theme_mode": "dark", "locale": )"},
        {"not an object", R"(["theme_mode"])"},
        {"not JSON", "\x01\x02garbage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        writeFile(path, c.content);
        JsonFilePreferenceStore store(path);
        const auto notes = awaitTask(store.open());
        ASSERT_TRUE(notes);
        ASSERT_EQ(notes->size(), 1);
        EXPECT_TRUE(notes->first().contains("started empty"));
        EXPECT_TRUE(store.keys().isEmpty());
        EXPECT_EQ(readFile(path + ".corrupt"), c.content);
        EXPECT_FALSE(QFile::exists(path));

        ASSERT_TRUE(awaitTask(store.set("locale", QString("fa"))));
        JsonFilePreferenceStore reopened(path);
        ASSERT_TRUE(awaitTask(reopened.open()));
        EXPECT_EQ(reopened.get("locale"), PreferenceValue(QString("fa")));
    }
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
