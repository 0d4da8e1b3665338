#include <gtest/gtest.h>

#include <QDir>

#include "features/profile/data/ProfileRepositoryProvider.h"
#include "support/ProfilesOverCore.h"
#include "support/RunTask.h"

// Hostile subscription bodies through the real add path: the parser
// downloading from a loopback server, the core (in this process, as
// in the app) checking the body and writing the profile file, the real
// storage. One process per test (the core library stays loaded).

namespace velqor {
namespace {

using testing::runTask;

class HostileSubscriptionOverCoreTest : public ::testing::Test,
                                        protected testing::ProfilesOverCore {
  protected:
    void SetUp() override {
        ASSERT_TRUE(openProfiles());
        repository = runTask(holders.future(profileRepositoryProvider));
    }

    Result<void, ProfileFailure> add(const QString& path) {
        return runTask(repository->upsertRemote(server.url(path).toString())(), 60000);
    }

    std::shared_ptr<ProfileRepository> repository;
};

// A body nested a million levels deep once ended the whole process on the
// core's serving thread (the configuration written back recursed past the
// stack). The core now refuses it like the app's own readers would.
TEST_F(HostileSubscriptionOverCoreTest, ABodyNestedAMillionDeepIsRefusedAndNothingIsWritten) {
    constexpr qsizetype depth = 1'000'000;
    body = QByteArrayLiteral(R"({"outbounds":[{"type":"vless","tag":"A","server":"a.example",)"
                             R"("server_port":443,"uuid":"u","deep":)") +
           QByteArray(depth, '[') + QByteArray(depth, ']') + QByteArrayLiteral("}]}");

    const auto added = add(QStringLiteral("/deep"));

    ASSERT_FALSE(added);
    const auto* invalid = std::get_if<ProfileInvalidConfigFailure>(&added.error().asVariant());
    ASSERT_NE(invalid, nullptr) << added.error().toString().toStdString();
    EXPECT_EQ(invalid->message.value_or(QString()),
              QStringLiteral("FAILED configuration is nested deeper than 512 levels"));
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(QDir(configs).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The app and its core go on: the next body is added as usual.
    body = kTwoLinks;
    const auto next = add(QStringLiteral("/next"));
    ASSERT_TRUE(next) << next.error().toString().toStdString();
    EXPECT_EQ(rows().size(), 1u);
}

}  // namespace
}  // namespace velqor
