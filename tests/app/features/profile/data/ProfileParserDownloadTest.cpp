#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "core/http_client/AppHttpClient.h"
#include "core/logger/LogRoot.h"
#include "features/profile/data/ProfileParser.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingLogPrinter.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::LoopbackHttpServer;
using velqor::testing::processEventsUntil;
using velqor::testing::runTask;
using Reply = LoopbackHttpServer::Reply;
using Request = LoopbackHttpServer::Request;
using ms = std::chrono::milliseconds;
using Companion = ProfileEntriesCompanion;
using ParserOutcome = Result<Companion, ProfileFailure>;

namespace {

const QString parserDownloadAgent =
    QStringLiteral("Velqor/1.0.0 (linux) like ClashMeta v2ray sing-box");

// The system's timers, except that the client's retry waits (1, 2 and 3 s)
// pass at once and are counted.
class ParserQuickRetryScheduler : public TimerScheduler {
  public:
    Subscription schedule(ms delay, std::function<void()> callback) override {
        if (delay == ms(1000) || delay == ms(2000) || delay == ms(3000)) {
            retryWaits.push_back(delay);
            delay = ms(0);
        }
        return TimerScheduler::system().schedule(delay, std::move(callback));
    }
    std::vector<ms> retryWaits;
};

// The paths a server was asked for, in order.
QList<QByteArray> parserTargets(const LoopbackHttpServer& server) {
    QList<QByteArray> paths;
    for (const auto& request : server.requests) {
        paths.append(request.target);
    }
    return paths;
}

QString parserFailureText(const ParserOutcome& outcome) {
    return outcome ? QString() : outcome.error().toString();
}

QCoro::Task<void> parserStore(QCoro::Task<ParserOutcome> task,
                              std::shared_ptr<std::optional<ParserOutcome>> slot) {
    *slot = co_await std::move(task);
}

class ProfileParserDownloadTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::unique_ptr<ProfileParser> makeParser(ProfileParserLimits limits = {}) {
        return std::make_unique<ProfileParser>(
            client, [this] { return useXray; }, limits, scheduler);
    }

    QString workFile() const { return dir.filePath(QStringLiteral("configs/p1.0a1b.tmp.json")); }

    QString readWorkFile() const {
        QFile file(workFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void writeWorkFile(const QByteArray& content) const {
        QDir().mkpath(QFileInfo(workFile()).absolutePath());
        QFile file(workFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Every file below the test folder, relative to it.
    QStringList files() const {
        QStringList found;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found.append(QDir(dir.path()).relativeFilePath(it.next()));
        }
        found.sort();
        return found;
    }

    ParserOutcome addRemote(ProfileParser& parser, const QString& url,
                            std::optional<CancellationToken> token = std::nullopt) {
        return runTask(parser.addRemote(token, QStringLiteral("p1"), workFile(), url), 15000);
    }

    ParserOutcome addLocal(ProfileParser& parser, const QByteArray& content) {
        writeWorkFile(content);
        return runTask(
            parser.addLocal(QString::fromUtf8(content), QStringLiteral("p1"), workFile()), 15000);
    }

    QTemporaryDir dir;
    ParserQuickRetryScheduler scheduler;
    std::shared_ptr<AppHttpClient> client =
        std::make_shared<AppHttpClient>(std::chrono::seconds(15), parserDownloadAgent, scheduler);
    bool useXray = false;
};

TEST_F(ProfileParserDownloadTest, ResponseHeadersGiveTheProfileItsValues) {
    const QList<QPair<QByteArray, QByteArray>> headers{
        {"profile-title", "base64:SGVsbG8="},
        {"subscription-userinfo", "upload=1; download=2; total=0; expire=0"},
        {"profile-update-interval", "12"},
        {"profile-web-page-url", "https://example.com/home"},
        {"support-url", "https://example.com/help"},
        {"enable-warp", "true"},
        {"enable-fragment", "true"},
        {"x-unrelated", "dropped"},
    };
    LoopbackHttpServer server([&](const Request& request) {
        Reply reply = Reply::ok("vless://a@h:1#A\n");
        for (const auto& [name, value] : headers) {
            if (request.target == "/sub" || name != "subscription-userinfo") {
                reply = reply.withHeader(name, value);
            }
        }
        return reply;
    });
    auto parser = makeParser();

    const auto added = addRemote(*parser, server.url(QStringLiteral("/sub")).toString());

    ASSERT_TRUE(added) << parserFailureText(added).toStdString();
    EXPECT_EQ(added->id.value(), QStringLiteral("p1"));
    EXPECT_EQ(added->type.value(), ProfileType::remote);
    EXPECT_TRUE(added->active.value());
    EXPECT_EQ(added->name.value(), QStringLiteral("Hello"));
    EXPECT_EQ(added->url.value(), server.url(QStringLiteral("/sub")).toString());
    EXPECT_EQ(added->upload.value(), 1);
    EXPECT_EQ(added->download.value(), 2);
    EXPECT_EQ(added->total.value(), 920233720369LL);
    ASSERT_TRUE(added->expire.value());
    EXPECT_EQ(added->expire.value()->toUTC().date().year(), 4892);
    EXPECT_EQ(added->updateInterval.value(), std::chrono::microseconds(std::chrono::hours(12)));
    EXPECT_EQ(added->webPageUrl.value(), QStringLiteral("https://example.com/home"));
    EXPECT_EQ(added->supportUrl.value(), QStringLiteral("https://example.com/help"));
    EXPECT_EQ(
        added->profileOverride.value(),
        QStringLiteral(R"({"warp":{"enable":true,"mode":"warp_over_proxy"},"warp2":{"enable":true,)"
                       R"("mode":"warp_over_proxy"},"tls-tricks":{"enable-fragment":true}})"));
    const auto stored = nlohmann::json::parse(added->populatedHeaders.value()->toStdString());
    std::set<std::string> names;
    for (const auto& [name, value] : stored.items()) {
        names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"profile-title", "subscription-userinfo",
                                            "profile-update-interval", "profile-web-page-url",
                                            "support-url", "enable-warp", "enable-fragment"}));
    EXPECT_EQ(stored["profile-title"], "base64:SGVsbG8=");
    EXPECT_EQ(readWorkFile(), QStringLiteral("vless://a@h:1#A\n"));

    // Without subscription information neither link is kept.
    const auto plain = addRemote(*parser, server.url(QStringLiteral("/plain")).toString());
    ASSERT_TRUE(plain) << parserFailureText(plain).toStdString();
    EXPECT_FALSE(plain->webPageUrl.present() && plain->webPageUrl.value());
    EXPECT_FALSE(plain->supportUrl.present() && plain->supportUrl.value());
    EXPECT_FALSE(plain->total.present() && plain->total.value());
}

TEST_F(ProfileParserDownloadTest, TheUserAgentFollowsTheXrayOptionOnEveryRequest) {
    LoopbackHttpServer server;
    server.handler = [&server](const Request& request) {
        return request.target == "/sub"
                   ? Reply::ok(server.url(QStringLiteral("/inner")).toEncoded() + "\n")
                   : Reply::ok("vless://x@y:1#Inner");
    };
    auto parser = makeParser();

    ASSERT_TRUE(addRemote(*parser, server.url(QStringLiteral("/sub")).toString()));
    useXray = true;
    ASSERT_TRUE(addRemote(*parser, server.url(QStringLiteral("/sub")).toString()));

    ASSERT_EQ(parserTargets(server), (QList<QByteArray>{"/sub", "/inner", "/sub", "/inner"}));
    const QByteArray xray = "VelqorX/1.0.0 (linux) like ClashMeta v2ray sing-box";
    const QList<QByteArray> expected{parserDownloadAgent.toUtf8(), parserDownloadAgent.toUtf8(),
                                     xray, xray};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(server.requests[i].header("User-Agent"), expected[i]) << i;
    }
    EXPECT_EQ(readWorkFile(), QStringLiteral("vless://x@y:1#Inner\n"));
}

TEST_F(ProfileParserDownloadTest, CredentialsGoOnlyToTheirOriginAndNeverIntoTexts) {
    auto recorder = std::make_shared<velqor::testing::RecordingLogPrinter>();
    LogRoot::configure(LoggerLevel::all, recorder);
    LoopbackHttpServer other([](const auto&) { return Reply::withStatus(404); });
    LoopbackHttpServer origin([&other](const Request& request) {
        return request.target.startsWith("/sub")
                   ? Reply::ok("vless://a@h:1#A")
                   : Reply::redirect(302,
                                     other.url(QStringLiteral("/moved?token=T0K3N")).toEncoded());
    });
    auto parser = makeParser();
    const auto withUser = [&](const char* path) {
        return QStringLiteral("http://alice:s3cret@127.0.0.1:%1%2")
            .arg(origin.port())
            .arg(QLatin1String(path));
    };

    const auto added = addRemote(*parser, withUser("/sub?token=T0K3N"));
    ASSERT_TRUE(added) << parserFailureText(added).toStdString();
    EXPECT_EQ(origin.requests[0].header("authorization"), QByteArray("Basic YWxpY2U6czNjcmV0"));

    const auto moved = addRemote(*parser, withUser("/elsewhere"));
    ASSERT_FALSE(moved);
    ASSERT_EQ(other.requests.size(), 1);
    EXPECT_FALSE(other.requests[0].hasHeader("authorization"));

    QStringList texts{moved.error().toString()};
    for (const auto& record : recorder->records) {
        texts.append(record.message);
    }
    for (const auto& text : texts) {
        EXPECT_FALSE(text.contains(QStringLiteral("s3cret"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("T0K3N"))) << text.toStdString();
    }
}

TEST_F(ProfileParserDownloadTest, A404IsAskedOnceAndA503IsRetriedThreeTimes) {
    int unavailable = 0;
    LoopbackHttpServer server([&unavailable](const Request& request) {
        if (request.target == "/missing") {
            return Reply::withStatus(404);
        }
        return ++unavailable <= 3 ? Reply::withStatus(503) : Reply::ok("vless://a@h:1#A");
    });
    auto parser = makeParser();

    const auto missing = addRemote(*parser, server.url(QStringLiteral("/missing")).toString());
    ASSERT_FALSE(missing);
    const auto* unexpected = missing.error().unexpected();
    ASSERT_TRUE(unexpected && unexpected->error);
    EXPECT_EQ(unexpected->error->code, 404);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_FALSE(QFile::exists(workFile()));

    const auto added = addRemote(*parser, server.url(QStringLiteral("/busy")).toString());
    ASSERT_TRUE(added) << parserFailureText(added).toStdString();
    EXPECT_EQ(parserTargets(server),
              (QList<QByteArray>{"/missing", "/busy", "/busy", "/busy", "/busy"}));
    EXPECT_EQ(scheduler.retryWaits, (std::vector<ms>{ms(1000), ms(2000), ms(3000)}));
}

TEST_F(ProfileParserDownloadTest, CancellingWhileTheBodyArrivesLeavesNoFile) {
    LoopbackHttpServer server(
        [](const auto&) { return Reply::ok(QByteArray(4096, 'x')).heldAfter(100); });
    auto parser = makeParser();
    CancellationToken token;
    auto outcome = std::make_shared<std::optional<ParserOutcome>>();
    auto task = parserStore(parser->addRemote(token, QStringLiteral("p1"), workFile(),
                                              server.url(QStringLiteral("/sub")).toString()),
                            outcome);
    // The server sends the head and the first bytes at once, then holds.
    ASSERT_TRUE(processEventsUntil([&] { return server.requests.size() == 1; }));

    token.cancel();
    ASSERT_TRUE(processEventsUntil([&] { return outcome->has_value(); }));

    ASSERT_FALSE(**outcome);
    const auto& failure = (*outcome)->error();
    const auto* cancelled = std::get_if<ProfileCancelByUserFailure>(&failure.asVariant());
    ASSERT_TRUE(cancelled) << failure.toString().toStdString();
    EXPECT_EQ(cancelled->message,
              QStringLiteral("HTTP request for getting profile content canceled by user."));
    EXPECT_EQ(files(), QStringList());
}

TEST_F(ProfileParserDownloadTest, LinkLinesAreReplacedInTheirOrder) {
    LoopbackHttpServer server([](const Request& request) {
        if (request.target == "/first") {
            return Reply::ok("  first body \n").after(ms(300));
        }
        if (request.target == "/second") {
            return Reply::ok("second body");
        }
        return Reply::withStatus(404);
    });
    const QByteArray base = server.url(QStringLiteral("/")).toEncoded();
    auto parser = makeParser();

    const auto added = addLocal(*parser, "vless://a@h:1#A\n" + base + "first\n  " + base +
                                             "spaced\n" + base + "second\n" + base + "missing");

    ASSERT_TRUE(added) << parserFailureText(added).toStdString();
    EXPECT_EQ(readWorkFile(), QStringLiteral("vless://a@h:1#A\nfirst body\n%1spaced\nsecond "
                                             "body\n")
                                  .arg(QString::fromLatin1(base)));
    QList<QByteArray> asked = parserTargets(server);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (QList<QByteArray>{"/first", "/missing", "/second"}));
    EXPECT_EQ(added->name.value(), QStringLiteral("A"));
    EXPECT_EQ(added->type.value(), ProfileType::local);
    EXPECT_EQ(files(), QStringList{QStringLiteral("configs/p1.0a1b.tmp.json")});
}

// The body is rewritten as its bytes, not as text, yet every line is
// trimmed as text is: the Unicode spaces too, a byte order mark dropped; a
// body already in its final form is left as it was.
TEST_F(ProfileParserDownloadTest, OtherLinesAreTrimmedLikeText) {
    struct Case {
        QByteArray body;
        QByteArray written;
    };
    const std::vector<Case> cases = {
        {"\xEF\xBB\xBFvless://a@h:1#A\n", "vless://a@h:1#A\n"},
        {"vless://a@h:1#A\r\n\t \r\n\r\n", "vless://a@h:1#A\n\n\n"},
        {"\xC2\xA0\xE3\x80\x80vless://a@h:1#A\xE2\x80\xA9\xC2\x85\n"
         "\xE2\x80\x8Bx\xE1\x9A\x80\xE2\x80\x8A\xE2\x81\x9F",
         "vless://a@h:1#A\n\xE2\x80\x8Bx"},
        {"\x1Cvless://a@h:1#A\xE2\x80\x8B\n\n\n\n", "\x1Cvless://a@h:1#A\xE2\x80\x8B\n\n\n\n"},
    };
    for (const auto& c : cases) {
        auto parser = makeParser();
        const auto added = addLocal(*parser, c.body);
        ASSERT_TRUE(added) << parserFailureText(added).toStdString();
        QFile file(workFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.written) << c.body.toStdString();
        // The same lines as text, trimmed.
        QStringList lines = QString::fromUtf8(c.body).split(QLatin1Char('\n'));
        for (QString& line : lines) {
            line = line.trimmed();
        }
        EXPECT_EQ(lines.join(QLatin1Char('\n')).toUtf8(), c.written) << c.body.toStdString();
        QFile::remove(workFile());
    }
}

TEST_F(ProfileParserDownloadTest, LinkLinesOfACrlfBodyAreFetched) {
    LoopbackHttpServer server([](const Request& request) {
        return Reply::ok(request.target == "/a" ? "ss://a@h:1#One" : "ss://b@h:2#Two");
    });
    const QByteArray base = server.url(QStringLiteral("/")).toEncoded();
    LoopbackHttpServer subscription([&](const auto&) {
        return Reply::ok("#profile-title: Crlf\r\n" + base + "a\r\n" + base + "b\r\n");
    });
    auto parser = makeParser();

    const auto added = addRemote(*parser, subscription.url(QStringLiteral("/s")).toString());

    ASSERT_TRUE(added) << parserFailureText(added).toStdString();
    EXPECT_EQ(parserTargets(server), (QList<QByteArray>{"/a", "/b"}));
    EXPECT_EQ(readWorkFile(),
              QStringLiteral("#profile-title: Crlf\nss://a@h:1#One\nss://b@h:2#Two\n"));
    EXPECT_EQ(added->name.value(), QStringLiteral("Crlf"));
}

// The comment-line headers of a downloaded body give the profile its values
// whether the expansion leaves the file as it is (plain or Base64) or
// writes it again (a byte order mark dropped, a line trimmed).
TEST_F(ProfileParserDownloadTest, CommentLinesOfTheBodyGiveTheNameKeptOrRewritten) {
    struct Case {
        const char* what;
        QByteArray body;
        const char* name;
        QByteArray written;
    };
    const QByteArray plain = "#profile-title: Plain\nvless://a@h:1#A";
    const Case cases[] = {
        {"kept as it is", plain, "Plain", plain},
        {"Base64, kept", plain.toBase64(), "Plain", plain.toBase64()},
        {"byte order mark dropped", "\xEF\xBB\xBF" + plain, "Plain", plain},
        {"a line trimmed", "#profile-title: Trim \nvless://a@h:1#A", "Trim",
         "#profile-title: Trim\nvless://a@h:1#A"},
    };
    auto parser = makeParser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server([&](const Request&) { return Reply::ok(c.body); });

        const auto added = addRemote(*parser, server.url(QStringLiteral("/s")).toString());

        ASSERT_TRUE(added) << parserFailureText(added).toStdString();
        EXPECT_EQ(added->name.value(), QString::fromUtf8(c.name));
        EXPECT_EQ(readWorkFile().toUtf8(), c.written);
    }
}

TEST_F(ProfileParserDownloadTest, AddressesOtherThanWebAddressesAreRefused) {
    auto parser = makeParser();
    for (const char* url : {"file:///etc/hostname", "data:text/plain,vless://a@h:1#A",
                            "qrc:/profiles/default.json", "FILE:///etc/hostname"}) {
        const auto added = addRemote(*parser, QString::fromLatin1(url));
        ASSERT_FALSE(added) << url;
        EXPECT_TRUE(added.error().unexpected()) << url;
        EXPECT_EQ(files(), QStringList()) << url;
    }
}

TEST_F(ProfileParserDownloadTest, EachLimitStopsWhatItShould) {
    ProfileParserLimits limits;
    limits.maxBodyBytes = 128;
    limits.downloadTime = ms(400);
    limits.maxLinkLines = 2;
    limits.expansionTime = ms(10000);
    LoopbackHttpServer server([](const Request& request) {
        const QByteArray path = request.target;
        if (path == "/long") {
            return Reply::ok(QByteArray(129, 'x'));
        }
        if (path == "/hang") {
            return Reply::hang();
        }
        if (path == "/trickle") {
            return Reply::ok(QByteArray(120, 'x')).heldAfter(10);
        }
        if (path == "/forty") {
            return Reply::ok(QByteArray(70, 'y'));
        }
        return Reply::ok(path.mid(1));
    });
    const QByteArray base = server.url(QStringLiteral("/")).toEncoded();
    auto parser = makeParser(limits);

    struct Case {
        const char* name;
        QString url;
        // Null: the add fails with a text containing `detail`.
        QString workFile;
        QString detail;
        // Whether a failed add leaves the work file (the repository deletes
        // it); only a failed main download must leave none.
        bool keepsWorkFile = false;
    };
    LoopbackHttpServer bodies([&](const Request& request) {
        const QByteArray path = request.target;
        if (path == "/long-line") {
            return Reply::ok(base + "long\n" + base + "ok");
        }
        if (path == "/three-links") {
            return Reply::ok(base + "a\n" + base + "b\n" + base + "c\nplain");
        }
        if (path == "/hanging-line") {
            return Reply::ok(base + "hang\n" + base + "d");
        }
        return Reply::ok(base + "forty\n" + base + "forty");
    });
    const auto at = [&](const char* path) {
        return bodies.url(QString::fromLatin1(path)).toString();
    };
    const std::vector<Case> cases{
        {"body over the size", server.url(QStringLiteral("/long")).toString(), {}, "[128] bytes"},
        {"no answer in time", server.url(QStringLiteral("/hang")).toString(), {}, "[400ms]"},
        {"body held in time", server.url(QStringLiteral("/trickle")).toString(), {}, "[400ms]"},
        {"link line over the size", at("/long-line"), QStringLiteral("\nok"), {}},
        {"link lines over the count", at("/three-links"), QStringLiteral("a\nb\n\nplain"), {}},
        {"link line out of time", at("/hanging-line"), QStringLiteral("\nd"), {}},
        {"expanded body over the size", at("/expanded"), {}, "larger than 128 bytes", true},
    };
    for (const auto& c : cases) {
        QFile::remove(workFile());
        const auto added = addRemote(*parser, c.url);
        if (c.workFile.isNull()) {
            ASSERT_FALSE(added) << c.name;
            EXPECT_TRUE(parserFailureText(added).contains(c.detail))
                << c.name << ": " << parserFailureText(added).toStdString();
            EXPECT_EQ(QFile::exists(workFile()), c.keepsWorkFile) << c.name;
        } else {
            ASSERT_TRUE(added) << c.name << ": " << parserFailureText(added).toStdString();
            EXPECT_EQ(readWorkFile(), c.workFile) << c.name;
        }
        // No part file or unfinished download is left behind.
        for (const auto& file : files()) {
            EXPECT_EQ(file, QStringLiteral("configs/p1.0a1b.tmp.json")) << c.name;
        }
    }
    EXPECT_EQ(parserTargets(server).count("/c"), 0);
}

TEST_F(ProfileParserDownloadTest, TheExpansionStopsAfterItsTimeAndTheAddGoesOn) {
    ProfileParserLimits limits;
    limits.expansionTime = ms(300);
    LoopbackHttpServer server([](const Request& request) {
        return request.target == "/hang" ? Reply::hang() : Reply::ok("ss://a@h:1#Fetched");
    });
    const QByteArray base = server.url(QStringLiteral("/")).toEncoded();
    auto parser = makeParser(limits);

    // Five link lines keep all four workers busy; the fifth and the plain
    // line after it are never reached.
    const auto added = addLocal(*parser, base + "hang\n" + base + "hang\n" + base + "hang\n" +
                                             base + "ok\n" + base + "hang\n  plain  ");

    ASSERT_TRUE(added) << parserFailureText(added).toStdString();
    EXPECT_EQ(readWorkFile(), QStringLiteral("\n\n\nss://a@h:1#Fetched\n\nplain"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("configs/p1.0a1b.tmp.json")});
}

TEST_F(ProfileParserDownloadTest, AHeaderSentTwiceArrivesJoinedAndCountsAsAbsent) {
    LoopbackHttpServer server([](const auto&) {
        return Reply::ok("vless://a@h:1#A")
            .withHeader("profile-update-interval", "12")
            .withHeader("profile-update-interval", "6")
            .withHeader("subscription-userinfo", "upload=1; download=2; total=3; expire=4")
            .withHeader("support-url", "https://a.example")
            .withHeader("support-url", "https://b.example");
    });
    auto parser = makeParser();

    const auto added = addRemote(*parser, server.url(QStringLiteral("/sub")).toString());

    ASSERT_TRUE(added) << parserFailureText(added).toStdString();
    const auto stored = nlohmann::json::parse(added->populatedHeaders.value()->toStdString());
    // Qt hands a repeated header over as one value joined with ", ".
    EXPECT_EQ(stored["profile-update-interval"], "12, 6");
    EXPECT_EQ(stored["support-url"], "https://a.example, https://b.example");
    EXPECT_FALSE(added->updateInterval.present() && added->updateInterval.value());
    EXPECT_FALSE(added->supportUrl.present() && added->supportUrl.value());
    EXPECT_EQ(added->upload.value(), 1);
}

TEST_F(ProfileParserDownloadTest, UpdateRemoteKeepsTheStoredProfileAndTakesNewHeaders) {
    LoopbackHttpServer server([](const auto&) {
        return Reply::ok("vless://a@h:1#A").withHeader("profile-title", "Fresh");
    });
    auto parser = makeParser();
    RemoteProfileEntity stored;
    stored.id = QStringLiteral("p7");
    stored.active = false;
    stored.name = QStringLiteral("Old");
    stored.url = QStringLiteral("  %1  ").arg(server.url(QStringLiteral("/sub")).toString());
    stored.lastUpdate = QDateTime::currentDateTime().addDays(-3);
    stored.populatedHeaders = PopulatedHeaders{{"profile-title", "Old"}};

    const auto updated = runTask(parser->updateRemote(std::nullopt, stored, workFile()), 15000);

    ASSERT_TRUE(updated) << parserFailureText(updated).toStdString();
    EXPECT_FALSE(updated->id.present());  // the repository updates the row by its id
    EXPECT_EQ(updated->name.value(), QStringLiteral("Fresh"));
    EXPECT_GT(updated->lastUpdate.value(), stored.lastUpdate);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(
        updated->populatedHeaders.value()->contains(QStringLiteral("\"profile-title\":\"Fresh\"")));
}

TEST_F(ProfileParserDownloadTest, MalformedUtf8FailsTheBodyAndEmptiesALinkLine) {
    LoopbackHttpServer server([](const Request& request) {
        return request.target == "/bad" ? Reply::ok("ss://a@h:1#\xff\xfe") : Reply::ok("ok");
    });
    const QByteArray base = server.url(QStringLiteral("/")).toEncoded();
    LoopbackHttpServer subscription([&](const Request& request) {
        return request.target == "/broken" ? Reply::ok("vless://a@h:1#\xc3")
                                           : Reply::ok(base + "bad\n" + base + "good");
    });
    auto parser = makeParser();

    const auto broken = addRemote(*parser, subscription.url(QStringLiteral("/broken")).toString());
    ASSERT_FALSE(broken);
    EXPECT_TRUE(parserFailureText(broken).contains(QStringLiteral("not UTF-8")))
        << parserFailureText(broken).toStdString();

    const auto added = addRemote(*parser, subscription.url(QStringLiteral("/lines")).toString());
    ASSERT_TRUE(added) << parserFailureText(added).toStdString();
    EXPECT_EQ(readWorkFile(), QStringLiteral("\nok"));
}

TEST_F(ProfileParserDownloadTest, ACancelDuringTheExpansionOnlyStopsIt) {
    CancellationToken token;
    LoopbackHttpServer server([&token](const Request& request) {
        if (request.target == "/first") {
            return Reply::ok("ss://a@h:1#First");
        }
        if (request.target == "/trigger") {
            // Asked only once the worker of the first line is free again.
            token.cancel();
        }
        return Reply::hang();
    });
    const QByteArray base = server.url(QStringLiteral("/")).toEncoded();
    LoopbackHttpServer subscription([&](const auto&) {
        return Reply::ok(base + "first\n" + base + "hang\n" + base + "hang\n" + base + "hang\n" +
                         base + "trigger\n " + base + "kept\n  plain ");
    });
    auto parser = makeParser();

    const auto added = addRemote(*parser, subscription.url(QStringLiteral("/s")).toString(), token);

    ASSERT_TRUE(added) << parserFailureText(added).toStdString();
    EXPECT_EQ(
        readWorkFile(),
        QStringLiteral("ss://a@h:1#First\n\n\n\n\n%1kept\nplain").arg(QString::fromLatin1(base)));
    EXPECT_EQ(server.requests.size(), 5);
    EXPECT_EQ(files(), QStringList{QStringLiteral("configs/p1.0a1b.tmp.json")});
}

}  // namespace
