/*
 * Tests the parts of the account service one by one, without starting it: the HTTP request reader,
 * the sign-in codes, the address check, the command line and the account store. Most are driven by
 * tables whose rows pair an input with the expected outcome. Time is a variable that the code test
 * moves itself, so nothing sleeps. The store test works on real files and opens a second store on
 * the same directory to show what survives a restart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "AccountStore.h"
#include "EmailAddress.h"
#include "HttpRequestReader.h"
#include "ServiceOptions.h"
#include "SignInCodes.h"

namespace velqor::accountservice {
namespace {

using State = HttpRequestReader::State;

// The permission bits of `path`.
unsigned accessModeOf(const QString& path) {
    // A failed stat yields 0, so a missing file fails a comparison with 0600 and does not pass
    // unseen. The mask 07777 also covers the set-id and sticky bits, which makes the comparisons
    // exact.
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(AccountServiceHttpRequestReader, TakesOneBoundedRequestOrSaysWhyNot) {
    struct Case {
        const char* name;
        // Fed one after another, as data may arrive from a socket; a split can fall inside a
        // header name or the body.
        QList<QByteArray> pieces;
        State state;
        int status;  // when failed
    };
    // Small limits keep the rows short: 256 bytes of head, 4 headers, 16 bytes of body. Five
    // headers give 431 and a declared length of 17 gives 413.
    const HttpRequestReader::Limits limits{256, 4, 16};
    // 5 + 300 + 13 = 318 bytes, over the limit of 256 though properly ended. Another row passes
    // the limit with no end in sight, so the reader may not wait for the blank line before it
    // refuses.
    const QByteArray bigHead = "GET /" + QByteArray(300, 'a') + " HTTP/1.1\r\n\r\n";
    const Case cases[] = {
        {"get", {"GET /notice HTTP/1.1\r\nHost: x\r\n\r\n"}, State::complete, 0},
        {"body in pieces",
         {"POST /a HTTP/1.1\r\nContent-Len", "gth: 5\r\n\r\nab", "cde"},
         State::complete,
         0},
        {"waiting for the body",
         {"POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nab"},
         State::reading,
         0},
        {"waiting for the head", {"GET /a HTTP/1.1\r\nHost: x\r\n"}, State::reading, 0},
        {"bare line feeds", {"GET /a HTTP/1.1\nHost: x\r\n\r\n"}, State::failed, 400},
        {"bare line feeds only, head unfinished",
         {"GET /a HTTP/1.1\nHost: x\n"},
         State::failed,
         400},
        {"a bare line feed like the last line",
         {"GET /a HTTP/1.1\r\nA: b\nA: b\r\n\r\n"},
         State::failed,
         400},
        {"no target", {"GET HTTP/1.1\r\n\r\n"}, State::failed, 400},
        {"absolute target", {"GET http://x/a HTTP/1.1\r\n\r\n"}, State::failed, 400},
        {"other version", {"GET /a HTTP/2.0\r\n\r\n"}, State::failed, 505},
        {"folded header", {"GET /a HTTP/1.1\r\nA: b\r\n c\r\n\r\n"}, State::failed, 400},
        {"space before colon", {"GET /a HTTP/1.1\r\nA : b\r\n\r\n"}, State::failed, 400},
        {"control character", {"GET /a HTTP/1.1\r\nA: b\x01\r\n\r\n"}, State::failed, 400},
        {"too many headers",
         {"GET /a HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\nE: 5\r\n\r\n"},
         State::failed,
         431},
        {"head too large in one piece", {bigHead}, State::failed, 431},
        {"head too large without its end", {QByteArray(300, 'G')}, State::failed, 431},
        {"body too large", {"POST /a HTTP/1.1\r\nContent-Length: 17\r\n\r\n"}, State::failed, 413},
        {"length not a number",
         {"POST /a HTTP/1.1\r\nContent-Length: -1\r\n\r\n"},
         State::failed,
         400},
        {"lengths in conflict",
         {"POST /a HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"},
         State::failed,
         400},
        {"chunked", {"POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"}, State::failed, 501},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each row, since one reader takes a single request and keeps its final
        // state.
        HttpRequestReader reader(limits);
        for (const auto& piece : c.pieces) {
            reader.feed(piece);
        }
        EXPECT_EQ(reader.state(), c.state);
        if (c.state == State::failed) {
            EXPECT_EQ(reader.failureStatus(), c.status);
            EXPECT_FALSE(reader.failureReason().isEmpty());
        }
    }
}

TEST(AccountServiceHttpRequestReader, SplitsTheTargetAndIgnoresWhatFollowsTheBody) {
    HttpRequestReader reader;
    // The header name is in lower case and is looked up as "Authorization", so lookup must ignore
    // case. Content-Length 2 ends the body at "{}", and the second request behind it is dropped.
    reader.feed(
        "GET /auth/apple/start?redirect=x&state=y HTTP/1.1\r\nauthorization: Bearer t\r\n"
        "Content-Length: 2\r\n\r\n{}GET /next HTTP/1.1\r\n\r\n");
    ASSERT_EQ(reader.state(), State::complete);
    const auto& request = reader.request();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/auth/apple/start");
    EXPECT_EQ(request.query, "redirect=x&state=y");
    EXPECT_EQ(request.headerValues("Authorization"), QList<QByteArray>{"Bearer t"});
    EXPECT_EQ(request.body, "{}");
    EXPECT_EQ(reader.feed("more"), State::complete);
}

TEST(AccountServiceSignInCodes, ACodeWorksOnceWithinTenMinutesAndFiveTries) {
    using namespace std::chrono_literals;
    // The codes read the time through the lambda, which holds `now` by reference, so adding to it
    // ages codes already issued.
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    SignInCodes codes([&] { return now; });
    const QString email = QStringLiteral("Dev@Example.com");

    QString code = codes.issue(email);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(code).hasMatch())
        << code.toStdString();
    // A try under another address must not use up the code, as the next line redeems it.
    EXPECT_FALSE(codes.redeem(QStringLiteral("other@example.com"), code));
    EXPECT_TRUE(codes.redeem(QStringLiteral("dev@example.com"), code)) << "any case of the address";
    EXPECT_FALSE(codes.redeem(email, code)) << "used once";

    code = codes.issue(email);
    // The limit is inclusive: 600 seconds after issue the code still works, at 601 it does not.
    now += 10min;
    EXPECT_TRUE(codes.redeem(email, code)) << "ten minutes old still works";
    code = codes.issue(email);
    now += 10min + 1s;
    EXPECT_FALSE(codes.redeem(email, code)) << "expired";

    const QString replaced = codes.issue(email);
    code = codes.issue(email);
    // Two random codes can be equal by chance. The old one would then be valid, and redeeming it
    // would use up the code needed below.
    if (replaced != code) {
        EXPECT_FALSE(codes.redeem(email, replaced)) << "a new request replaces the code";
    }
    EXPECT_TRUE(codes.redeem(email, code));

    code = codes.issue(email);
    const QString wrong =
        code == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    // One short of the limit, so with the limit of five this makes four wrong tries and the right
    // code must still pass. Each newly issued code starts with a fresh count.
    for (int i = 0; i < SignInCodes::maxWrongTries - 1; ++i) {
        EXPECT_FALSE(codes.redeem(email, wrong));
    }
    EXPECT_TRUE(codes.redeem(email, code)) << "four wrong tries leave the code";
    code = codes.issue(email);
    for (int i = 0; i < SignInCodes::maxWrongTries; ++i) {
        EXPECT_FALSE(codes.redeem(email, wrong));
    }
    EXPECT_FALSE(codes.redeem(email, code)) << "five wrong tries use it up";
}

TEST(AccountServiceEmailAddress, AcceptsPlainAddressesOnly) {
    // The row with a line break matters because the service prints "sign-in code for" and the
    // address on its console; such an address would show up there as a second code line.
    const std::pair<const char*, bool> cases[] = {
        {"dev@example.com", true},
        {"Dev.User+tag@mail.example.co.uk", true},
        {"a@b.c", true},
        {"", false},
        {"dev", false},
        {"dev@example", false},
        {"@example.com", false},
        {"dev@@example.com", false},
        {"a@b@example.com", false},
        {"dev @example.com", false},
        {"dev@exa mple.com", false},
        {"dev@-example.com", false},
        {"dev@example..com", false},
        {".dev@example.com", false},
        {"d..ev@example.com", false},
        {"dev@example.com\nsign-in code for x@y.z: 1", false},
        {"d\"ev@example.com", false},
        {"dév@example.com", false},
    };
    for (const auto& [address, valid] : cases) {
        EXPECT_EQ(EmailAddress::isValid(QString::fromUtf8(address)), valid) << address;
    }
    // 65 characters before the @, one more than the mail standard allows. The next address has a
    // domain of 250 + 4 = 254 characters, 256 in all.
    EXPECT_FALSE(EmailAddress::isValid(QString(65, u'a') + QStringLiteral("@example.com")));
    EXPECT_FALSE(EmailAddress::isValid(QStringLiteral("a@") + QString(250, u'b') + ".com"));
}

TEST(AccountServiceOptions, CommandLineTable) {
    struct Case {
        QStringList arguments;
        bool ok;
        QString host;
        quint16 port;
    };
    // Only --data is required, and options come in any order. An IPv6 host needs brackets, as
    // "::1:80" does not show where the port begins. Addresses that are not loopback are refused,
    // and so is 65536, one past the largest 16-bit port. Port 0 is accepted.
    const Case cases[] = {
        {{"--data", "d"}, true, "127.0.0.1", 17079},
        {{"--listen", "127.0.0.1:0", "--data", "d"}, true, "127.0.0.1", 0},
        {{"--data", "d", "--listen", "[::1]:8080", "--hooks", "h.json"}, true, "[::1]", 8080},
        {{"--data", "d", "--listen", "localhost:9"}, true, "localhost", 9},
        {{"--listen", "127.0.0.1:0"}, false, {}, 0},
        {{"--data"}, false, {}, 0},
        {{"--data", "d", "--listen", "0.0.0.0:80"}, false, {}, 0},
        {{"--data", "d", "--listen", "192.0.2.1:80"}, false, {}, 0},
        {{"--data", "d", "--listen", "::1:80"}, false, {}, 0},
        {{"--data", "d", "--listen", "127.0.0.1:65536"}, false, {}, 0},
        {{"--data", "d", "--listen", "127.0.0.1"}, false, {}, 0},
        {{"--data", "d", "--port", "1"}, false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto options = ServiceOptions::parse(c.arguments);
        // Asserted and not just expected, because the branches below read the value or the error
        // and each exists only on its own side.
        ASSERT_EQ(options.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(options->host, c.host);
            EXPECT_EQ(options->port, c.port);
            EXPECT_TRUE(options->address.isLoopback());
            // The rows pass the relative path "d", so the parser must have made it absolute.
            EXPECT_TRUE(QDir::isAbsolutePath(options->dataDirectory));
        } else {
            EXPECT_FALSE(options.error().isEmpty());
        }
    }
}

TEST(AccountServiceStore, KeepsDigestsInAPrivateFileAcrossLoads) {
    QTemporaryDir dir;
    // Neither of the two directory levels exists yet, so the store has to create both, and load()
    // must accept that there is no file.
    const QString data = dir.filePath("data/account-service");
    QString token;
    QString accountId;
    {
        AccountStore store(data);
        ASSERT_TRUE(store.load());
        const auto issued = store.issueToken(QStringLiteral("Dev@Example.com"));
        ASSERT_TRUE(issued) << issued.error().toStdString();
        token = *issued;
        EXPECT_GE(token.size(), 40);
        // Another letter case must find the account. If none is found, the empty fallback makes
        // the size check fail without reading a missing value.
        accountId = store.accountIdOf(QStringLiteral("dev@example.com")).value_or(QString());
        EXPECT_EQ(accountId.size(), 32);
        ASSERT_TRUE(store.issueToken(QStringLiteral("dev@example.com")));
        EXPECT_EQ(store.accountIdOf(QStringLiteral("DEV@example.com")), accountId)
            << "one account per address";
    }
    QFile file(data + "/accounts.json");
    EXPECT_EQ(accessModeOf(file.fileName()), 0600u);
    EXPECT_EQ(accessModeOf(data), 0700u);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(token.toUtf8()));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList{"accounts.json"})
        << "no temporary file left";

    // The first store is gone, so what this one knows comes from disk. The first token still works
    // after a second was issued, and the address keeps the spelling it was first given.
    AccountStore again(data);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.emailOfToken(token), QStringLiteral("Dev@Example.com"));
    EXPECT_EQ(again.emailOfAccount(accountId), QStringLiteral("Dev@Example.com"));
    EXPECT_FALSE(again.emailOfToken(token + "x"));

    // Three kinds of damage: valid JSON of the wrong type, a field of the wrong type, and text
    // that breaks off. Each has to end in an error that names the file, not in an empty store.
    for (const QByteArray& broken : {QByteArray("[1]"), QByteArray("{\"tokens\":[{\"sha256\":1}]}"),
                                     QByteArray("{\"accounts\":")}) {
        QFile overwrite(data + "/accounts.json");
        ASSERT_TRUE(overwrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
        overwrite.write(broken);
        overwrite.close();
        AccountStore store(data);
        const auto loaded = store.load();
        ASSERT_FALSE(loaded) << broken.constData();
        EXPECT_TRUE(loaded.error().contains(QStringLiteral("accounts.json")));
    }
}

}  // namespace
}  // namespace velqor::accountservice
