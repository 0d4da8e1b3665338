#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <iostream>

#include "core/http_client/AppHttpClient.h"
#include "features/profile/data/ProfileParser.h"
#include "support/GzipBody.h"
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

// Headers past what the client reads (one of a megabyte, ten thousand of
// them, or more than 256 KiB in all) end the add as a final failure, before
// any body is read: once, not asked for again. Their cost is the network
// layer reading the header block (one read per byte), printed here.
TEST_F(ProfileParserHostileServerTest, HeadersPastTheLimitEndTheAddAtOnce) {
    const QByteArray body = "vless://a@h:1#A\n";
    const QByteArray end = "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    QByteArray many;
    for (int i = 0; i < 10000; ++i) {
        many += "X-H" + QByteArray::number(i) + ": v\r\n";
    }
    QByteArray wide;
    for (int i = 0; i < 3; ++i) {
        wide += "X-W" + QByteArray::number(i) + ": " + QByteArray(99 * 1024, 'w') + "\r\n";
    }
    struct Case {
        const char* what;
        QByteArray headers;
    };
    const Case cases[] = {
        {"a header of one megabyte", "X-Big: " + QByteArray(1024 * 1024, 'b') + "\r\n"},
        {"ten thousand headers", many},
        {"three headers of 99 KiB", wide},
    };
    auto parser = makeParser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostileHttpServer server("HTTP/1.1 200 OK\r\n" + c.headers + end, QByteArray(), 0);
        ASSERT_NE(server.port(), 0);
        const auto started = std::chrono::steady_clock::now();

        const auto added = runTask(parser.addRemote(std::nullopt, QStringLiteral("p1"), workFile(),
                                                    server.url().toString()),
                                   30000);

        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        std::cout << c.what << ": failed after " << took.count() << " ms" << std::endl;
        ASSERT_FALSE(added);
        EXPECT_EQ(hostileKind(added.error()), HttpClientError::Kind::badResponse)
            << added.error().toString().toStdString();
        EXPECT_EQ(server.requests(), 1);
        // No retry: their waits alone would take 6 s.
        EXPECT_LT(took, std::chrono::seconds(6));
        EXPECT_FALSE(QFile::exists(workFile()));
    }
}

// A gzip body that inflates past the limit fails the add at the limit,
// counted on inflated bytes, once and at once; the bomb never ends and
// stands for ten gigabytes.
TEST_F(ProfileParserHostileServerTest, AGzipBombEndsTheAddAtTheLimitOfInflatedBytes) {
    const auto bomb = velqor::testing::endlessGzipOfZeros();
    const qint64 pieces = 10 * 1024;  // a MiB each
    HostileHttpServer server(
        "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n"
        "Transfer-Encoding: identity\r\nConnection: close\r\n\r\n" +
            bomb.head,
        bomb.piece, pieces * bomb.piece.size());
    ASSERT_NE(server.port(), 0);
    auto parser = makeParser();
    const qint64 residentBefore = hostileMemory("VmRSS");
    const auto started = std::chrono::steady_clock::now();

    const auto added = runTask(
        parser.addRemote(std::nullopt, QStringLiteral("p1"), workFile(), server.url().toString()),
        30000);

    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    const qint64 residentAfter = hostileMemory("VmRSS");
    std::cout << "gzip bomb: failed after " << took.count() << " ms, " << server.bodyBytesSent()
              << " compressed bytes sent; resident " << residentBefore / hostileMiB << " -> "
              << residentAfter / hostileMiB << " MiB" << std::endl;
    ASSERT_FALSE(added);
    EXPECT_EQ(hostileKind(added.error()), HttpClientError::Kind::bodyTooLarge)
        << added.error().toString().toStdString();
    EXPECT_EQ(server.requests(), 1);
    EXPECT_LT(took, std::chrono::seconds(6));
    // Counted on inflated bytes: far fewer compressed bytes than the limit
    // were sent (what the connection's buffers took included).
    EXPECT_LT(server.bodyBytesSent(), hostileLimit);
    EXPECT_LT(residentAfter - residentBefore, 64 * hostileMiB);
    EXPECT_FALSE(QFile::exists(workFile()));
}

}  // namespace
