/*
 * Checks how the token and its e-mail are kept as two separate entries, jwt_token and user_email,
 * in a secure store that can fail or be slow. The fake's values show what is left at the end, and
 * its list of operations shows which steps ran and in what order. The tests start the store's
 * coroutines and drive them to their end with runTask, and failures come back as results instead
 * of exceptions.
 */
#include <gtest/gtest.h>

#include "features/account/data/AccountTokenStore.h"
#include "support/FakeSecureStore.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using testing::FakeSecureStore;
using testing::runTask;

class AccountTokenStoreTest : public ::testing::Test {
  protected:
    // Writes straight into the fake, so the operations list stays as it was. An unset optional
    // leaves its key out, which is not the same as an empty text stored under it.
    void store(std::optional<QString> token, std::optional<QString> email) {
        secure->values.clear();
        if (token) {
            secure->values.insert(QStringLiteral("jwt_token"), *token);
        }
        if (email) {
            secure->values.insert(QStringLiteral("user_email"), *email);
        }
    }

    // Declared before tokens, which is built from it; both share the one fake, so a test can
    // change its behaviour between calls.
    std::shared_ptr<FakeSecureStore> secure = std::make_shared<FakeSecureStore>();
    AccountTokenStore tokens{secure};
};

TEST_F(AccountTokenStoreTest, SavesReadsAndClearsExactlyTheTwoKeys) {
    EXPECT_EQ(runTask(tokens.readJwt()), std::nullopt);
    EXPECT_EQ(runTask(tokens.readEmail()), std::nullopt);

    ASSERT_TRUE(runTask(tokens.save(QStringLiteral("T1"), QStringLiteral("u@example.com"))));
    EXPECT_EQ(secure->values,
              (QHash<QString, QString>{{"jwt_token", "T1"}, {"user_email", "u@example.com"}}));
    EXPECT_EQ(runTask(tokens.readJwt()), "T1");
    EXPECT_EQ(runTask(tokens.readEmail()), "u@example.com");

    ASSERT_TRUE(runTask(tokens.clear()));
    EXPECT_TRUE(secure->values.isEmpty());
    // The token comes first in both writing and removing, which is why the failure test sees only
    // steps on jwt_token.
    EXPECT_EQ(secure->operations,
              QStringList({"read jwt_token", "read user_email", "write jwt_token",
                           "write user_email", "read jwt_token", "read user_email",
                           "remove jwt_token", "remove user_email"}));
}

// Each operation stops at its first failed step. The list therefore holds one write and one
// removal, both of the token; the e-mail is not touched and T1 stays stored.
TEST_F(AccountTokenStoreTest, WriteFailuresAreReportedAndStopTheOperation) {
    store(QStringLiteral("T1"), QStringLiteral("u@example.com"));
    secure->failWrites = true;
    EXPECT_FALSE(runTask(tokens.save(QStringLiteral("T2"), QStringLiteral("v@example.com"))));
    EXPECT_FALSE(runTask(tokens.clear()));
    EXPECT_EQ(secure->operations, QStringList({"write jwt_token", "remove jwt_token"}));
    EXPECT_EQ(secure->values.value("jwt_token"), "T1");
}

// A read that fails counts as no token, and the entry is removed. If the removal fails as well,
// the entry stays but the result is still none, and the e-mail can be read in both rounds.
TEST_F(AccountTokenStoreTest, AnUnreadableEntryIsDeletedAndReadsAsNone) {
    for (const bool deleteFails : {false, true}) {
        store(QStringLiteral("T1"), QStringLiteral("u@example.com"));
        secure->failReads = {QStringLiteral("jwt_token")};
        secure->failWrites = deleteFails;
        EXPECT_EQ(runTask(tokens.readJwt()), std::nullopt);
        // The entry survives exactly when its removal was made to fail.
        EXPECT_EQ(secure->values.contains("jwt_token"), deleteFails);
        EXPECT_EQ(runTask(tokens.readEmail()), "u@example.com");
    }
}

// Both operations compare before they write. replaceToken acts if the stored token equals the one
// the request was sent with and a non-empty e-mail is stored, and it leaves that e-mail alone; no
// stored token equals no sent token. clearIfToken acts only if the stored token is still the
// rejected one, so a newer sign-in is kept.
TEST_F(AccountTokenStoreTest, ConditionalWritesActOnlyOnTheExpectedToken) {
    struct Case {
        const char* name;
        std::optional<QString> storedToken;
        std::optional<QString> storedEmail;
        // replaceToken(sent, "T2") when set, else clearIfToken("T1").
        std::optional<std::optional<QString>> replaceSent;
        bool acts;
        QHash<QString, QString> after;
    };
    const QString email = QStringLiteral("u@example.com");
    // The two layers of optional mean different things: std::nullopt for replaceSent picks
    // clearIfToken, while an empty std::optional<QString> picks replaceToken for a request that
    // carried no token.
    const Case cases[] = {
        {"refresh of the stored token",
         "T1",
         email,
         std::optional<QString>("T1"),
         true,
         {{"jwt_token", "T2"}, {"user_email", email}}},
        {"refresh without a stored e-mail",
         "T1",
         std::nullopt,
         std::optional<QString>("T1"),
         false,
         {{"jwt_token", "T1"}}},
        {"refresh with an empty e-mail",
         "T1",
         "",
         std::optional<QString>("T1"),
         false,
         {{"jwt_token", "T1"}, {"user_email", ""}}},
        {"refresh after a sign-out",
         std::nullopt,
         std::nullopt,
         std::optional<QString>("T1"),
         false,
         {}},
        {"refresh after a newer sign-in",
         "T3",
         email,
         std::optional<QString>("T1"),
         false,
         {{"jwt_token", "T3"}, {"user_email", email}}},
        {"refresh of a request sent without a token",
         std::nullopt,
         email,
         std::optional<QString>(),
         true,
         {{"jwt_token", "T2"}, {"user_email", email}}},
        {"clear of the rejected token", "T1", email, std::nullopt, true, {}},
        {"clear after a newer sign-in",
         "T2",
         email,
         std::nullopt,
         false,
         {{"jwt_token", "T2"}, {"user_email", email}}},
        {"clear of an empty store", std::nullopt, std::nullopt, std::nullopt, false, {}},
    };
    for (const auto& c : cases) {
        store(c.storedToken, c.storedEmail);
        const auto acted = c.replaceSent
                               ? runTask(tokens.replaceToken(*c.replaceSent, QStringLiteral("T2")))
                               : runTask(tokens.clearIfToken(QStringLiteral("T1")));
        // The outer result says whether the store worked, the inner one whether anything was
        // changed; declining to act is not a failure.
        ASSERT_TRUE(acted.has_value()) << c.name;
        EXPECT_EQ(*acted, c.acts) << c.name;
        EXPECT_EQ(secure->values, c.after) << c.name;
    }
}

TEST_F(AccountTokenStoreTest, OperationsRunOneAtATimeInCallOrder) {
    // A slow keychain, as the real one is: without turns the steps of the
    // three operations would interleave.
    store(QStringLiteral("T1"), QStringLiteral("u@example.com"));
    secure->delay = std::chrono::milliseconds(5);
    auto refresh = tokens.replaceToken(QStringLiteral("T1"), QStringLiteral("T2"));
    auto signOut = tokens.clear();
    auto signIn = tokens.save(QStringLiteral("T3"), QStringLiteral("v@example.com"));
    // The task started last is awaited first and can end only after the other two, so the order
    // comes from the calls and not from the waits.
    EXPECT_TRUE(runTask(std::move(signIn)).has_value());
    EXPECT_EQ(runTask(std::move(refresh)), true);
    EXPECT_TRUE(runTask(std::move(signOut)).has_value());
    // Four steps of the refresh, two of the sign-out and two of the sign-in, with none mixed in.
    // If the sign-out could slip in between the refresh's reads and its writes, T2 would be stored
    // again after the user had signed out.
    EXPECT_EQ(secure->operations,
              QStringList({"read jwt_token", "read user_email", "write jwt_token",
                           "write user_email", "remove jwt_token", "remove user_email",
                           "write jwt_token", "write user_email"}));
    EXPECT_EQ(secure->values,
              (QHash<QString, QString>{{"jwt_token", "T3"}, {"user_email", "v@example.com"}}));
}

}  // namespace
}  // namespace velqor
