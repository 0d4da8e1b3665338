#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <iostream>

#include "core/http_client/AppHttpClient.h"
#include "features/profile/data/ProfileParser.h"
#include "support/HostileHttpServer.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::HostileHttpServer;
using velqor::testing::runTask;

namespace {

constexpr qint64 hostileMiB = 1024 * 1024;
// The body limit of one subscription download.
constexpr qint64 hostileLimit = 16 * hostileMiB;

// A "Vm..." figure of /proc/self/status in bytes: VmRSS (resident now) or
// VmHWM (the resident peak).
qint64 hostileMemory(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return -1;
}

class ProfileParserHostileServerTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    ProfileParser makeParser() {
        ProfileParserLimits limits;
        limits.maxBodyBytes = hostileLimit;
        limits.downloadTime = std::chrono::seconds(60);
        return ProfileParser(
            client, [] { return false; }, limits);
    }

    QString workFile() const { return dir.filePath(QStringLiteral("configs/p1.0a1b.tmp.json")); }

    QTemporaryDir dir;
    std::shared_ptr<AppHttpClient> client = std::make_shared<AppHttpClient>(
        std::chrono::seconds(15), QStringLiteral("Velqor/1.0.0 (linux)"));
};

// The failure's error as the HTTP client gave it.
std::optional<HttpClientError::Kind> hostileKind(const ProfileFailure& failure) {
    const auto* unexpected = failure.unexpected();
    if (unexpected == nullptr || !unexpected->error || !unexpected->error->origin) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(unexpected->error->origin);
    } catch (const HttpClientError& error) {
        return error.kind();
    } catch (...) {
    }
    return std::nullopt;
}

TEST_F(ProfileParserHostileServerTest, AnEndlessBodyEndsTheAddRightAfterTheLimitInLittleMemory) {
    HostileHttpServer server(HostileHttpServer::Body::endlessChunked, hostileLimit);
    ASSERT_NE(server.port(), 0);
    auto parser = makeParser();
    const qint64 residentBefore = hostileMemory("VmRSS");
    const qint64 peakBefore = hostileMemory("VmHWM");

    const auto added = runTask(
        parser.addRemote(std::nullopt, QStringLiteral("p1"), workFile(), server.url().toString()),
        30000);
    const auto failedAt = std::chrono::steady_clock::now();
    const qint64 sent = server.bodyBytesSent();
    const qint64 residentAfter = hostileMemory("VmRSS");
    const qint64 peakAfter = hostileMemory("VmHWM");
    std::cout << "endless body: server sent " << sent / hostileMiB << " MiB; resident "
              << residentBefore / hostileMiB << " -> " << residentAfter / hostileMiB
              << " MiB; peak " << peakBefore / hostileMiB << " -> " << peakAfter / hostileMiB
              << " MiB" << std::endl;

    ASSERT_FALSE(added);
    EXPECT_EQ(hostileKind(added.error()), HttpClientError::Kind::bodyTooLarge)
        << added.error().toString().toStdString();
    EXPECT_EQ(server.requests(), 1);  // a body over its limit is not asked for again
    EXPECT_LT(sent, 2 * hostileLimit);
    const auto passed = server.markPassedAt();
    ASSERT_TRUE(passed);
    EXPECT_LT(failedAt - *passed, std::chrono::seconds(1));
    EXPECT_LT(residentAfter - residentBefore, 64 * hostileMiB);
    EXPECT_FALSE(QFile::exists(workFile()));
}

TEST_F(ProfileParserHostileServerTest, AnAnnouncedLengthOverTheLimitIsRefusedBeforeTheBody) {
    HostileHttpServer server(HostileHttpServer::Body::announcedLength, hostileLimit,
                             300 * hostileMiB);
    ASSERT_NE(server.port(), 0);
    auto parser = makeParser();

    const auto added = runTask(
        parser.addRemote(std::nullopt, QStringLiteral("p1"), workFile(), server.url().toString()),
        30000);

    ASSERT_FALSE(added);
    EXPECT_EQ(hostileKind(added.error()), HttpClientError::Kind::bodyTooLarge)
        << added.error().toString().toStdString();
    EXPECT_EQ(server.requests(), 1);
    // No more than what the connection's buffers took before the refusal.
    EXPECT_LT(server.bodyBytesSent(), hostileLimit);
    EXPECT_FALSE(server.markPassedAt());
    EXPECT_FALSE(QFile::exists(workFile()));
}

}  // namespace
