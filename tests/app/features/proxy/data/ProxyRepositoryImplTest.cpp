/*
 * Checks that errors from the core reach callers of the proxy repository as failure values, never
 * as stream errors or exceptions. Each test fills `scripted` with the replies to play, calls the
 * repository, and unwraps the resulting expected value. The stream test also reads the records
 * captured by `printer`, since a stream error has to be logged as well as passed on.
 */
#include "app/tavrincore/TavrinCoreServiceFixture.h"
#include "core/model/Failures.h"
#include "features/proxy/data/ProxyRepositoryImpl.h"

// The proxy repository over the core service and a scripted core.

namespace velqor {
namespace {

using testing::runTask;
using testing::StreamLog;

class ProxyRepositoryImplTest : public testing::TavrinCoreServiceFixture {
  protected:
    QStringList repositoryLines(LoggerLevel level) const {
        QStringList result;
        for (const auto& record : printer->records) {
            if (record.loggerName == QLatin1String("ProxyRepositoryImpl") &&
                record.level == level) {
                result << record.message;
            }
        }
        return result;
    }
    // Empty both for another kind of failure and for an unexpected failure that carries no error,
    // so a caller has to know which case it expects before dereferencing.
    static std::optional<QString> errorTextOf(const ProxyFailure& failure) {
        const auto* unexpected = std::get_if<ProxyUnexpectedFailure>(&failure.asVariant());
        if (!unexpected || !unexpected->error) {
            return std::nullopt;
        }
        return unexpected->error->text;
    }

    // The deleter does nothing because the fixture keeps ownership through `service`; a normal one
    // would delete the object twice. The repository must therefore not outlive the fixture's
    // service.
    std::shared_ptr<TavrinCoreService> shared() {
        return std::shared_ptr<TavrinCoreService>(service.get(), [](TavrinCoreService*) {});
    }
};

TEST_F(ProxyRepositoryImplTest, GroupStreamsPassValuesAndTurnErrorsIntoFailures) {
    tvcore::OutboundGroupList list;
    list.add_items()->set_tag("select");
    list.add_items()->set_tag("auto");
    scripted.groupItems = {tvcore::OutboundGroupList(), list};
    scripted.mainGroupItems = {list};
    // The two scripted lists are followed by this error status, which makes three items: no group
    // for the empty list, the first group "select" of the full one, then the failure.
    scripted.streamEnd = grpc::Status(grpc::StatusCode::INTERNAL, "kaput");
    setUpCore();
    ProxyRepositoryImpl repository(shared());

    StreamLog<ProxyRepository::GroupResult> groups(repository.watchProxies());
    ASSERT_TRUE(groups.waitForItems(3));
    ASSERT_TRUE(groups.items[0].has_value());
    EXPECT_FALSE(groups.items[0]->has_value());
    ASSERT_TRUE(groups.items[1].has_value() && groups.items[1]->has_value());
    EXPECT_EQ((*groups.items[1])->tag(), "select");
    ASSERT_FALSE(groups.items[2].has_value());
    EXPECT_TRUE(errorTextOf(groups.items[2].error())->contains(QStringLiteral("kaput")));
    EXPECT_TRUE(groups.errors.empty());

    StreamLog<ProxyRepository::GroupListResult> active(repository.watchActiveProxies());
    ASSERT_TRUE(active.waitForDone());
    ASSERT_FALSE(active.items.back().has_value());

    // Exactly one error line per stream, in the order the streams were watched.
    EXPECT_EQ(repositoryLines(LoggerLevel::error),
              (QStringList{QStringLiteral("error watching proxies"),
                           QStringLiteral("error watching active proxies")}));
}

TEST_F(ProxyRepositoryImplTest, CommandFailuresAndThrowsBecomeUnexpectedFailures) {
    // Built before `setUpCore()` and used again after it, so the pointer taken here must stay
    // valid across that call.
    ProxyRepositoryImpl repository(shared());

    // No core client yet: the service throws, the repository does not.
    const auto unset =
        runTask(repository.selectProxy(QStringLiteral("select"), QStringLiteral("b")));
    ASSERT_FALSE(unset.has_value());
    EXPECT_TRUE(errorTextOf(unset.error()).has_value());

    setUpCore();
    scripted.responseCode = tvcommon::FAILED;
    const auto refused = runTask(repository.urlTest(QStringLiteral("select")));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(errorTextOf(refused.error()), QStringLiteral("FAILED none"));

    scripted.responseCode = tvcommon::OK;
    EXPECT_TRUE(
        runTask(repository.selectProxy(QStringLiteral("select"), QStringLiteral("b"))).has_value());
    EXPECT_TRUE(runTask(repository.urlTest(QString())).has_value());
}

}  // namespace
}  // namespace velqor
