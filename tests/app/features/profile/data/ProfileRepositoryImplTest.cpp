/*
 * Runs the profile repository against a real SQLite database and a real directory, while the core
 * and the parser are scripted to copy, fail or raise. A test drives one flow, then compares four
 * traces of it: the rows, the names in the configs directory, the calls the core and the parser
 * recorded, and the returned failure or log entry. The recurring rule is that rows and files stay
 * in step and that no work file outlives its flow. The fixture runs init before each test, and
 * tests that need a later start build a second repository over the same storage.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/async/ReplaySubject.h"
#include "core/db/Db.h"
#include "core/model/Failures.h"
#include "features/profile/data/ProfileDao.h"
#include "features/profile/data/ProfileRepositoryImpl.h"
#include "support/DefaultOptionsProfileRepository.h"
#include "support/EventLoop.h"
#include "support/ForwardingProfileDataSource.h"
#include "support/ProfileValues.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"
#include "support/ScriptedProfileCore.h"
#include "support/ScriptedProfileParser.h"

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;
using testing::ScriptedProfileCore;
using Mode = ScriptedProfileCore::Mode;

// The real profile storage, with writes that can be made to fail and a list
// stream that can be fed by hand.
class StorageWithFaults : public testing::ForwardingProfileDataSource {
  public:
    using ForwardingProfileDataSource::ForwardingProfileDataSource;

    // Both flags are read at the time of the call, so a test can let one write through and refuse
    // the next. A refused write never reaches the inner source, which leaves the database as it
    // was.
    bool failInsert = false;
    bool failEdit = false;
    // While this is null, watchAll hands out the real stream. The choice is made when watchAll is
    // called, so a test has to set it first.
    std::shared_ptr<ReplaySubject<std::vector<ProfileEntry>>> list;

    StreamPtr<std::vector<ProfileEntry>> watchAll(ProfilesSort sort, SortMode mode) override {
        return list ? list : inner_->watchAll(sort, mode);
    }
    QCoro::Task<tl::expected<void, DbError>> insert(ProfileEntriesCompanion entry) override {
        if (failInsert) {
            return refused();
        }
        return inner_->insert(std::move(entry));
    }
    QCoro::Task<tl::expected<void, DbError>> edit(QString id,
                                                  ProfileEntriesCompanion entry) override {
        if (failEdit) {
            return refused();
        }
        return inner_->edit(std::move(id), std::move(entry));
    }

  private:
    // The error travels as a value inside the finished task and nothing is thrown, so the
    // repository meets it on its ordinary failure path.
    static QCoro::Task<tl::expected<void, DbError>> refused() {
        DbError error;
        error.kind = DbErrorKind::sql;
        error.message = QStringLiteral("disk I/O error");
        co_return tl::make_unexpected(error);
    }
};

class ProfileRepositoryImplTest : public ::testing::Test {
  protected:
    // init has to succeed before a test body runs, because later steps write straight into the
    // configs directory. It returns a callable, and the second pair of parentheses starts the
    // work.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        repository = make();
        const auto ready = runTask(repository->init()());
        ASSERT_TRUE(ready) << ready.error().toString().toStdString();
    }

    // Each call gives a new repository over the same database, directory, core and parser. Running
    // init on a second one therefore imitates a later start that finds files already in place.
    std::shared_ptr<ProfileRepositoryImpl> make() {
        return testing::defaultOptionsProfileRepository(storage, ProfilePathResolver(dir.path()),
                                                        core.core(), parser.parser());
    }

    QString configs() const { return dir.filePath(QStringLiteral("configs")); }
    QString profileFile(const QString& id) const {
        return configs() + QStringLiteral("/") + id + QStringLiteral(".json");
    }

    // Every name in the configs directory, sorted.
    QStringList files() const {
        // Hidden entries and directories are listed too, so a leftover such as ".hidden.tmp.json"
        // cannot go unnoticed. A missing directory gives an empty list, the same as an empty one.
        return QDir(configs()).entryList(
            QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
            QDir::Name);
    }
    // The filter looks for the text anywhere in the name, so a part file such as "a.b.tmp.json.3"
    // counts as a work file as well.
    QStringList workFiles() const { return files().filter(QStringLiteral(".tmp.json")); }

    // One line per row in insertion order: "<name>|<active>|<url>|<user override>".
    QStringList rows() {
        // Besides returning the text, this refills ids in the same order, so ids[i] belongs to
        // line i. Tests that need an id call rows() first, and ids stays stale after a later write
        // until rows() runs again.
        const auto result = runTask(db->run([](DbConnection& c) {
            return c.select(
                QStringLiteral("SELECT name, active, url, user_override, profile_override, id FROM "
                               "profile_entries ORDER BY rowid"));
        }));
        EXPECT_TRUE(result);
        QStringList out;
        ids.clear();
        for (const auto& row : result.value_or(std::vector<DbRow>{})) {
            const auto text = [&row](int i) {
                return row.at(i).isNull() ? QStringLiteral("NULL") : row.at(i).toString();
            };
            // Five fields are joined, the last being profile_override: an active local profile
            // without a user override reads "sub|1|NULL|NULL|{}". The id is random and goes to ids
            // instead, which keeps the lines comparable with fixed text.
            out << QStringList{text(0), text(1), text(2), text(3), text(4)}.join('|');
            ids << text(5);
        }
        return out;
    }

    // Adding the same content twice makes two rows, since a local profile has no link to be
    // recognised by. A failed ASSERT in this helper leaves the helper alone; the calling test is
    // marked failed but runs on.
    void addLocal(const QString& content = QStringLiteral("vless://a@b:1#x")) {
        const auto done = runTask(repository->addLocal(content)());
        ASSERT_TRUE(done) << done.error().toString().toStdString();
    }
    void upsert(const QString& url, std::optional<UserOverride> userOverride = std::nullopt) {
        const auto done = runTask(repository->upsertRemote(url, userOverride)());
        ASSERT_TRUE(done) << done.error().toString().toStdString();
    }
    // A missing profile marks the test as failed and yields a placeholder local profile, so the
    // caller can go on without dereferencing an empty value.
    ProfileEntity stored(const QString& id) {
        auto found = runTask(repository->getById(id)());
        EXPECT_TRUE(found && *found);
        return found && *found ? **found : testing::localProfile(id, QString());
    }

    // Moves the modification time into the past, which lets the sweep see an old file without any
    // waiting. Call it after the file is closed, since a later write would make the file new
    // again.
    static void setAge(const QString& path, std::chrono::minutes age) {
        namespace fs = std::filesystem;
        fs::last_write_time(fs::path(path.toStdString()), fs::file_time_type::clock::now() - age);
    }

    // The order of these members matters. The database path needs dir and the storage needs db,
    // and destruction runs in reverse, so the repository goes before the objects it was built from
    // and the directory is removed last.
    QTemporaryDir dir;
    std::shared_ptr<Db> db = std::make_shared<Db>(dir.filePath(QStringLiteral("db.sqlite")));
    std::shared_ptr<StorageWithFaults> storage =
        std::make_shared<StorageWithFaults>(std::make_shared<ProfileDao>(db));
    ScriptedProfileCore core;
    testing::ScriptedProfileParser parser;
    std::shared_ptr<ProfileRepositoryImpl> repository;
    // Filled by rows(), and empty until its first call.
    QStringList ids;
};

const QString kLink = QStringLiteral("https://sub.example.com/s?token=1");

TEST_F(ProfileRepositoryImplTest, AddLocalStoresTheOnlyActiveProfileAndAPrivateFile) {
    addLocal();
    parser.name = QStringLiteral("second");
    addLocal(QStringLiteral("trojan://p@h:1#y"));
    // The second add takes the active flag and clears it on the first row, so exactly one of the
    // two lines carries a 1.
    EXPECT_EQ(rows(), QStringList({"sub|0|NULL|NULL|{}", "second|1|NULL|NULL|{}"}));
    // Options are sent to the core before each validation, which makes two calls per add and four
    // for the two adds.
    EXPECT_EQ(core.calls, QStringList({"changeOptions", "validateConfigByPath", "changeOptions",
                                       "validateConfigByPath"}));
    EXPECT_TRUE(QUuid::fromString(ids[1]).version() == QUuid::Random);
    EXPECT_EQ(ids[1], ids[1].toLower());
    // Ids are random, so insertion order says nothing about name order; sorting brings the list
    // into the order files() returns.
    QStringList expected = {ids[0] + ".json", ids[1] + ".json"};
    expected.sort();
    EXPECT_EQ(files(), expected);
    EXPECT_TRUE(workFiles().isEmpty());
    QFile written(profileFile(ids[1]));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "trojan://p@h:1#y");
    // Written by the core with the default mode, then kept to its owner.
    EXPECT_EQ(QFileInfo(profileFile(ids[1])).permissions() & 0x0077, 0);
    EXPECT_EQ(runTask(repository->getRawConfig(ids[1])()).value(), "trojan://p@h:1#y");
}

// The same link again refreshes the stored row from its own link and keeps
// its active flag; another link makes a second row.
TEST_F(ProfileRepositoryImplTest, TheSameLinkTwiceRefreshesOneRow) {
    // The first upsert makes the remote row active, and the local add then takes the flag from it.
    // The refresh must leave it at 0, which shows that refreshing is not the same as activating.
    upsert(kLink);
    parser.name = QStringLiteral("pasted");
    addLocal();  // now the local one is active
    parser.name = QStringLiteral("renamed");
    upsert(kLink);
    EXPECT_EQ(rows(), QStringList({"renamed|0|" + kLink + "|NULL|{}", "pasted|1|NULL|NULL|{}"}));
    EXPECT_EQ(parser.calls,
              QStringList({"addRemote " + kLink, "addLocal", "updateRemote " + kLink}));
    EXPECT_TRUE(workFiles().isEmpty());

    // One extra character at the end of the link is enough for it to count as another profile: the
    // lookup goes by the whole text.
    upsert(kLink + QStringLiteral("2"));
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(ProfileRepositoryImplTest, AGivenUserOverrideReplacesTheStoredOneAndNoneKeepsIt) {
    UserOverride first;
    first.name = QStringLiteral("Mine");
    UserOverride second;
    second.enableFragment = true;
    upsert(kLink, first);
    // The comma expression calls rows() for its effect on ids and then reads the id just filled
    // in. Other tests use the same form.
    const QString id = (rows(), ids[0]);
    EXPECT_EQ(stored(id).userOverride(), first);

    struct Case {
        std::optional<UserOverride> given;
        UserOverride expected;
    };
    // The cases build on one another because they share one row. The third gives no override and
    // expects second, which proves that the replacement made by the previous case was stored.
    for (const Case& c :
         {Case{std::nullopt, first}, Case{second, second}, Case{std::nullopt, second}}) {
        upsert(kLink, c.given);
        EXPECT_EQ(stored(id).userOverride(), c.expected);
        // The parser has to receive the override that will be in force, not the one passed by the
        // caller. With nothing given, it still sees the stored one.
        EXPECT_EQ(parser.given.back().userOverride(), c.expected);
    }
    EXPECT_EQ(rows().size(), 1);
}

// A paste the core rejects: unexpected wrapping invalidConfig with the core's
// text; no row, no work file, no profile file.
TEST_F(ProfileRepositoryImplTest, ARejectedPasteLeavesNothing) {
    core.validateMode = Mode::fails;
    const auto result = runTask(repository->addLocal(QStringLiteral("garbage"))());
    ASSERT_FALSE(result);
    const auto* unexpected = std::get_if<ProfileUnexpectedFailure>(&result.error().asVariant());
    ASSERT_NE(unexpected, nullptr);
    ASSERT_TRUE(unexpected->error);
    // The outer failure carries the original one inside a general error, so it has to be unpacked
    // before the validation result can be compared.
    const auto inner = Failures::fromAnyError<ProfileFailure>(*unexpected->error);
    ASSERT_TRUE(inner);
    EXPECT_EQ(*inner, ProfileFailure(ProfileInvalidConfigFailure{
                          QStringLiteral("400 config rejected"), std::nullopt}));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(files().isEmpty());
}

// validateConfig stops at the first failure and maps each one.
TEST_F(ProfileRepositoryImplTest, ValidationFailuresAreInvalidConfig) {
    QFile work(dir.filePath(QStringLiteral("w.tmp.json")));
    ASSERT_TRUE(work.open(QIODevice::WriteOnly));
    work.close();
    // calls records how far validation got before it stopped, and optionsFailure and message tell
    // which of the two details the failure should carry.
    struct Case {
        const char* label;
        Mode change;
        Mode validate;
        std::optional<QString> override;
        QStringList calls;
        bool optionsFailure;
        std::optional<QString> message;
    };
    // "[{}]" is well-formed JSON but an array, so it is turned down before the core is asked and
    // calls stays empty. Refused options stop after "changeOptions"; a refused file shows both
    // calls.
    const std::vector<Case> cases = {
        {"override not an object",
         Mode::copies,
         Mode::copies,
         QStringLiteral("[{}]"),
         {},
         true,
         std::nullopt},
        {"options refused",
         Mode::fails,
         Mode::copies,
         std::nullopt,
         {"changeOptions"},
         false,
         QStringLiteral("400 config rejected")},
        {"file refused",
         Mode::copies,
         Mode::fails,
         QStringLiteral("{}"),
         {"changeOptions", "validateConfigByPath"},
         false,
         QStringLiteral("400 config rejected")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The core is shared by all the cases and its list of calls keeps growing, so without this
        // the second case would also see earlier calls.
        core.calls.clear();
        core.changeOptionsMode = c.change;
        core.validateMode = c.validate;
        const auto result =
            runTask(repository->validateConfig(profileFile("v"), work.fileName(), c.override)());
        ASSERT_FALSE(result);
        const auto* invalid = std::get_if<ProfileInvalidConfigFailure>(&result.error().asVariant());
        ASSERT_NE(invalid, nullptr);
        EXPECT_EQ(invalid->configOptionFailure.has_value(), c.optionsFailure);
        EXPECT_EQ(invalid->message, c.message);
        EXPECT_EQ(core.calls, c.calls);
    }
}

TEST_F(ProfileRepositoryImplTest, OfflineUpdateOfAMissingOrOtherKindProfileIsNotFound) {
    upsert(kLink);
    const QString remoteId = (rows(), ids[0]);
    struct Case {
        const char* label;
        ProfileEntity profile;
    };
    // The second case uses the id of a row that does exist, but presents it as a local profile
    // while the row is remote. Matching the id alone must not be enough.
    const std::vector<Case> cases = {
        {"deleted meanwhile", testing::localProfile(QStringLiteral("gone"), QStringLiteral("x"))},
        {"other kind", testing::localProfile(remoteId, QStringLiteral("x"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto result = runTask(repository->offlineUpdate(c.profile, QStringLiteral("new"))());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), ProfileFailure(ProfileNotFoundFailure{}));
    }
    EXPECT_EQ(parser.calls, QStringList({"addRemote " + kLink}));
    // Both calls come from the upsert that set up the row, one for the options and one for
    // validation. The two refused updates add none, so the lookup has to come before any work by
    // the core.
    EXPECT_EQ(core.calls.size(), 2);
    EXPECT_TRUE(workFiles().isEmpty());
}

// Of the given profile only its id and user override count; none clears the
// stored one, with a warning.
TEST_F(ProfileRepositoryImplTest, OfflineUpdateWithoutUserOverrideClearsTheStoredOne) {
    UserOverride mine;
    mine.name = QStringLiteral("Mine");
    upsert(kLink, mine);
    const ProfileEntity before = stored((rows(), ids[0]));
    ASSERT_EQ(before.userOverride(), mine);

    testing::ScopedLogRecorder log;
    // The changed name is bait: the row must still be called "sub" afterwards, while the cleared
    // override must take effect.
    const auto done = runTask(repository->offlineUpdate(
        before.withUserOverride(std::nullopt).withName(QStringLiteral("ignored")),
        QStringLiteral("edited"))());
    ASSERT_TRUE(done) << done.error().toString().toStdString();
    EXPECT_EQ(stored(before.id()).userOverride(), std::nullopt);
    EXPECT_EQ(stored(before.id()).name(), "sub");
    EXPECT_NE(log.find(QStringLiteral("ProfileRepositoryImpl"),
                       QStringLiteral("Updaing profile content with \"userOverride\" == null")),
              nullptr);
    QFile file(profileFile(before.id()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "edited");
    EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(ProfileRepositoryImplTest, DeletingTheActiveProfilePromotesAnotherAndRemovesItsFile) {
    addLocal();
    parser.name = QStringLiteral("second");
    addLocal();
    // Called just to fill ids; the copy below keeps both ids after the later rows() call has
    // shortened the list.
    rows();
    const QStringList both = ids;
    // The latest add is the active one, so both[1] is the profile whose removal would leave no
    // active row. The flag has to move to the remaining profile, whose line changes from 0 to 1.
    const auto done = runTask(repository->deleteById(both[1], true)());
    ASSERT_TRUE(done);
    EXPECT_EQ(rows(), QStringList({"sub|1|NULL|NULL|{}"}));
    EXPECT_EQ(files(), QStringList({both[0] + ".json"}));
}

TEST_F(ProfileRepositoryImplTest, SetAsActiveOfAnUnknownIdSucceedsAndChangesNothing) {
    addLocal();
    // Clearing the old flag without finding a row to set would leave no active profile, so the
    // existing row must still show 1.
    ASSERT_TRUE(runTask(repository->setAsActive(QStringLiteral("unknown"))()));
    EXPECT_EQ(rows(), QStringList({"sub|1|NULL|NULL|{}"}));
}

// The sweep removes stale work files (part files too) and nothing else.
TEST_F(ProfileRepositoryImplTest, InitSweepsStaleWorkFiles) {
    using std::chrono::minutes;
    struct Entry {
        QString name;
        minutes age;
        bool stays;
    };
    // The ages lie on both sides of the limit: a work file of 59 minutes stays and one of 61 goes.
    // "p.json" is just as old but has no work file suffix, and "x.tmp.jso" misses it by one
    // letter, so both stay.
    const std::vector<Entry> entries = {
        {"p.0a.tmp.json", minutes(61), false},  {"p.0b.tmp.json", minutes(59), true},
        {"a.b.tmp.json.3", minutes(61), false}, {".hidden.tmp.json", minutes(61), false},
        {"p.json", minutes(61), true},          {"x.tmp.jso", minutes(61), true},
    };
    for (const auto& e : entries) {
        QFile file(configs() + "/" + e.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        setAge(file.fileName(), e.age);
    }
    // A directory with a work file name, also 61 minutes old, has to survive: the sweep removes
    // files, not directories.
    ASSERT_TRUE(QDir(configs()).mkdir(QStringLiteral("x.tmp.json")));
    setAge(configs() + "/x.tmp.json", minutes(61));
    // The link leads to p.json, which is 61 minutes old, so judging it by its target would make it
    // look stale. It must be left in place.
    ASSERT_TRUE(QFile::link(configs() + "/p.json", configs() + "/link.tmp.json"));

    ASSERT_TRUE(runTask(make()->init()()));
    QStringList expected = {"link.tmp.json", "x.tmp.json"};
    for (const auto& e : entries) {
        if (e.stays) {
            expected << e.name;
        }
    }
    expected.sort();
    EXPECT_EQ(files(), expected);
}

// Every file there holds credentials: init makes each one its owner's only,
// and a start (holding the single-instance lock) removes every work file.
TEST_F(ProfileRepositoryImplTest, InitRestrictsEveryFileAndAStartRemovesEveryWorkFile) {
    // The suffixes after ".tmp.json" stand for part files, one numbered and one with a
    // random-looking ending. Both have to be recognised as work files even though the name does
    // not end in ".json".
    const QStringList names = {"p.json", "p.0a.tmp.json", "a.b.tmp.json.3", "a.b.tmp.json.Xy12Ab",
                               ".hidden.tmp.json"};
    for (const auto& name : names) {
        QFile file(configs() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // Mode 0644 is set explicitly, so every file starts out too open whatever the process's
        // umask is, and init has something to tighten.
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    ASSERT_TRUE(QDir(configs()).mkdir(QStringLiteral("d.tmp.json")));
    ASSERT_TRUE(QFile::link(configs() + "/p.json", configs() + "/link.tmp.json"));

    // The work files were made a moment ago, so the sweep by age keeps them and their permissions
    // can be checked afterwards.
    ASSERT_TRUE(runTask(make()->init()()));
    for (const auto& name : names) {
        // The mask covers all four permission groups Qt reports. For files of the current user,
        // the user bits repeat the owner's, so read and write are expected twice and any group or
        // other bit fails the test.
        EXPECT_EQ(QFileInfo(configs() + "/" + name).permissions() & 0x7777,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                      QFileDevice::WriteUser)
            << name.toStdString();
    }

    // Unlike the sweep in init, this ignores age: files only moments old go too. The profile
    // itself, the directory and the link remain. It is static, so a start can call it before a
    // repository exists.
    ProfileRepositoryImpl::removeWorkFiles(configs());
    EXPECT_EQ(files(), QStringList({"d.tmp.json", "link.tmp.json", "p.json"}));
    // A missing directory is no error (the first start).
    ASSERT_TRUE(QDir(configs()).removeRecursively());
    // The recorder is created after the directory is gone, and a null result from find means that
    // no such warning was logged.
    testing::ScopedLogRecorder log;
    ProfileRepositoryImpl::removeWorkFiles(configs());
    EXPECT_EQ(log.find(QStringLiteral("ProfileRepositoryImpl"),
                       QStringLiteral("could not remove work files")),
              nullptr);
}

TEST_F(ProfileRepositoryImplTest, InitCreatesAPrivateDirectoryAndToleratesAnUnlistableOne) {
    // Qt keeps one hexadecimal digit per permission group, and the last two are group and other,
    // so a result of 0 means that neither has any access.
    EXPECT_EQ(QFileInfo(configs()).permissions() & 0x0077, 0);
    ASSERT_TRUE(QDir(configs()).removeRecursively());
    // A plain file now occupies the directory's path, so the directory can be neither created nor
    // listed.
    QFile blocker(configs());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    testing::ScopedLogRecorder log;
    // init still succeeds, and the log entry is the sole sign of trouble. A failed sweep must not
    // keep the app from starting.
    EXPECT_TRUE(runTask(make()->init()()));
    EXPECT_NE(log.find(QStringLiteral("ProfileRepositoryImpl"),
                       QStringLiteral("could not sweep temp files")),
              nullptr);
}

// However a flow ends, its work file is gone; a raised core error reaches
// upsertRemote's caller, and becomes unexpected in addLocal.
TEST_F(ProfileRepositoryImplTest, ARaisedErrorStillDeletesTheWorkFile) {
    core.validateMode = Mode::raises;
    EXPECT_THROW(runTask(repository->upsertRemote(kLink)()), std::runtime_error);
    EXPECT_TRUE(files().isEmpty());

    // The error now comes one step earlier, while the options are sent, so cleanup is checked at
    // both points where the core can raise.
    core.validateMode = Mode::copies;
    core.changeOptionsMode = Mode::raises;
    const auto local = runTask(repository->addLocal(QStringLiteral("x"))());
    ASSERT_FALSE(local);
    EXPECT_TRUE(std::holds_alternative<ProfileUnexpectedFailure>(local.error().asVariant()));
    EXPECT_TRUE(files().isEmpty());

    // The core has to work again here, because the rest of the test needs a stored profile with a
    // file on disk.
    core.changeOptionsMode = Mode::copies;
    upsert(kLink);
    const QString id = (rows(), ids[0]);
    // With a row in place, both calls now fail inside the parser. Cleanup may remove the work file
    // but must leave the stored profile's own file, which is why one name remains.
    parser.raises = true;
    EXPECT_THROW(runTask(repository->upsertRemote(kLink)()), std::runtime_error);
    EXPECT_THROW(runTask(repository->offlineUpdate(stored(id), QStringLiteral("y"))()),
                 std::runtime_error);
    EXPECT_EQ(files(), QStringList({id + ".json"}));
}

// An add whose insert fails leaves no profile file behind; a refresh whose
// edit fails keeps the existing one.
TEST_F(ProfileRepositoryImplTest, AFailedInsertLeavesNoProfileFile) {
    storage->failInsert = true;
    const auto remote = runTask(repository->upsertRemote(kLink)());
    ASSERT_FALSE(remote);
    // The database error does not come back in its own type; the caller sees it as an unexpected
    // failure, and the same refusal also fails the local add below.
    EXPECT_TRUE(std::holds_alternative<ProfileUnexpectedFailure>(remote.error().asVariant()));
    const auto local = runTask(repository->addLocal(QStringLiteral("x"))());
    ASSERT_FALSE(local);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(rows().isEmpty());

    storage->failInsert = false;
    upsert(kLink);
    const QString id = (rows(), ids[0]);
    // The row survives a refused edit and still needs its file, so removing the file here, as is
    // right after a failed insert, would leave a profile without a config.
    storage->failEdit = true;
    EXPECT_FALSE(runTask(repository->upsertRemote(kLink)()));
    EXPECT_EQ(files(), QStringList({id + ".json"}));
}

TEST_F(ProfileRepositoryImplTest, AParserFailureComesBackUnchanged) {
    parser.failure = ProfileFailure(ProfileCancelByUserFailure{});
    const auto result = runTask(repository->upsertRemote(kLink)());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), *parser.failure);
    // The parser runs before the core, so its failure ends the flow before any options are sent.
    EXPECT_TRUE(core.calls.isEmpty());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(ProfileRepositoryImplTest, GenerateConfigMapsAFailureTextAndLetsARaisedErrorThrough) {
    // No row or file exists for "p", yet the call succeeds: the repository turns the id into a
    // path and leaves the rest to the core.
    EXPECT_EQ(runTask(repository->generateConfig(QStringLiteral("p"))()).value(), core.generated);
    EXPECT_EQ(core.calls.last(), "generateFullConfigByPath " + profileFile("p"));

    core.generateMode = Mode::fails;
    const auto failed = runTask(repository->generateConfig(QStringLiteral("p"))());
    ASSERT_FALSE(failed);
    const auto* unexpected = std::get_if<ProfileUnexpectedFailure>(&failed.error().asVariant());
    ASSERT_TRUE(unexpected && unexpected->error);
    // The core's text has to arrive word for word, since it is the part that explains the failure.
    EXPECT_EQ(unexpected->error->text, core.failureText);

    core.generateMode = Mode::raises;
    EXPECT_THROW(runTask(repository->generateConfig(QStringLiteral("p"))()), std::runtime_error);

    // An unreadable file, unlike a raised core error, comes back as a failure value.
    const auto missing = runTask(repository->getRawConfig(QStringLiteral("p"))());
    ASSERT_FALSE(missing);
    EXPECT_TRUE(std::holds_alternative<ProfileUnexpectedFailure>(missing.error().asVariant()));
}

// A storage error arrives as a failure value; the stream goes on.
TEST_F(ProfileRepositoryImplTest, WatchAllTurnsErrorsIntoFailuresAndStaysOpen) {
    // This has to be set before watchAll is called on the repository, or it would listen to the
    // database instead.
    storage->list = ReplaySubject<std::vector<ProfileEntry>>::create();
    auto stream = repository->watchAll();
    std::vector<Result<std::vector<ProfileEntity>, ProfileFailure>> seen;
    auto sub = stream->listen([&seen](const auto& item) { seen.push_back(item); });
    ProfileEntry row;
    row.id = QStringLiteral("l");
    row.type = ProfileType::local;
    row.name = QStringLiteral("L");
    row.lastUpdate = QDateTime::currentDateTimeUtc();
    // A value, an error and another value are sent in turn. The checks follow without running the
    // event loop, so each item has to be delivered during the call that sends it.
    storage->list->add({row});
    storage->list->addError(AnyError::of(ErrorKind::other, QStringLiteral("db gone")));
    storage->list->add({});
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_TRUE(seen[0]);
    EXPECT_EQ(seen[0]->at(0).name(), "L");
    ASSERT_FALSE(seen[1]);
    EXPECT_TRUE(std::holds_alternative<ProfileUnexpectedFailure>(seen[1].error().asVariant()));
    // The third item arrives after the error, which proves that the subscription survived it. An
    // empty list is a success with no profiles, not a failure.
    ASSERT_TRUE(seen[2]);
    EXPECT_TRUE(seen[2]->empty());
}

}  // namespace
}  // namespace velqor
