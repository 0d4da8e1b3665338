#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "features/profile/data/ProfileParser.h"

namespace velqor {
namespace {

using Json = nlohmann::ordered_json;
using std::chrono::seconds;
using namespace std::string_literals;

QString failureText(const ProfileFailure& failure) {
    return failure.toString();
}

RemoteProfileEntity remoteProfile(const QString& url, Json headers,
                                  std::optional<UserOverride> user = std::nullopt) {
    RemoteProfileEntity p;
    p.id = QStringLiteral("r1");
    p.active = true;
    p.url = url;
    p.populatedHeaders = std::move(headers);
    p.userOverride = std::move(user);
    return p;
}

// A work file with `content`, kept as long as the fixture.
class ProfileParserTest : public ::testing::Test {
  protected:
    QString workFile(const QByteArray& content) {
        const QString path = dir_.filePath(QStringLiteral("w%1.tmp.json").arg(++files_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir_;
    int files_ = 0;
};

TEST_F(ProfileParserTest, HeaderCollection) {
    const QString tenLines = QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n");
    struct Case {
        const char* what;
        QString content;
        Json remote;
        Json expected;
    };
    const std::vector<Case> cases = {
        {"response title beats a comment line", QStringLiteral("#profile-title: Other\nvless://x"),
         Json{{"profile-title", "Mine"}}, Json{{"profile-title", "Mine"}}},
        {"comment line fills a gap", QStringLiteral("#profile-title: Other\n"), Json::object(),
         Json{{"profile-title", "Other"}}},
        {"eleventh line ignored", tenLines + QStringLiteral("#profile-title: Late"), Json::object(),
         Json::object()},
        {"tenth line read", QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n#profile-title: T"),
         Json::object(), Json{{"profile-title", "T"}}},
        {"slashes, case and blanks", QStringLiteral("//Profile-Title : My servers \n"),
         Json::object(), Json{{"profile-title", "My servers"}}},
        {"later line wins", QStringLiteral("#profile-title: A\n#profile-title: B"), Json::object(),
         Json{{"profile-title", "B"}}},
        {"base64 body",
         QString::fromLatin1(QByteArray("#profile-title: Decoded\nvless://a@h:1").toBase64()),
         Json::object(), Json{{"profile-title", "Decoded"}}},
        {"unknown names, empty and null values dropped",
         QStringLiteral("#x-other: 1\n#support-url:\n"),
         Json{{"profile-update-interval", nullptr}, {"server", "nginx"}, {"enable-warp", ""}},
         Json::object()},
        {"no colon or no marker skipped", QStringLiteral("#profile-title\nprofile-title: X\n"),
         Json::object(), Json::object()},
        {"list value kept as a list", QString(), Json{{"profile-title", Json::array({"a", "b"})}},
         Json{{"profile-title", Json::array({"a", "b"})}}},
        {"only the first marker removed", QStringLiteral("##enable-warp: true\n"), Json::object(),
         Json::object()},
    };
    for (const auto& c : cases) {
        const auto headers = ProfileParser::populateHeaders(c.content, c.remote);
        ASSERT_TRUE(headers) << c.what;
        EXPECT_EQ(*headers, c.expected) << c.what << ": " << headers->dump();
    }
}

TEST_F(ProfileParserTest, SubscriptionInfoTable) {
    struct Case {
        const char* value;
        bool fails;
        bool present;
        qint64 upload, download, total, expire;
    };
    const qint64 none = 92233720368;        // no expiry
    const qint64 unlimited = 920233720369;  // no traffic limit
    const std::vector<Case> cases = {
        {"upload=1; download=2; total=0; expire=0", false, true, 1, 2, unlimited, none},
        {"upload=100; download=200; total=1000; expire=86400", false, true, 100, 200, 1000, 86400},
        {"upload=1; download=2; total=3", false, false, 0, 0, 0, 0},
        {"upload=x; download=2; total=3; expire=4", false, false, 0, 0, 0, 0},
        {"upload=1.9; download=2; total=3; expire=4", false, true, 1, 2, 3, 4},
        // A negative traffic figure means no figures at all.
        {"upload=-1.9; download=2; total=3; expire=4", false, false, 0, 0, 0, 0},
        {"upload=-5; download=-9223372036854775808; total=-1; expire=-37900000000", false, false, 0,
         0, 0, 0},
        {"upload=0; download=-1; total=3; expire=4", false, false, 0, 0, 0, 0},
        // An allowance of 0 or less is no limit; an expiry outside the years
        // 1970 to 9999 is none.
        {"upload=0; download=0; total=-1; expire=-1", false, true, 0, 0, unlimited, none},
        {"upload=1; download=2; total=-9223372036854775808; expire=253402300799", false, true, 1, 2,
         unlimited, 253402300799},
        {"upload=1; download=2; total=3; expire=4;", true, false, 0, 0, 0, 0},
        {"upload=1e30; download=2; total=3; expire=4", false, false, 0, 0, 0, 0},
        {"upload=1; download=2; total=nan; expire=inf", false, true, 1, 2, unlimited, none},
        {"upload=99999999999999999999; download=2; total=3; expire=4", false, false, 0, 0, 0, 0},
        {"upload=1=5; download=2; total=3; expire=4", false, true, 1, 2, 3, 4},
        {"Upload=1; download=2; total=3; expire=4", false, false, 0, 0, 0, 0},
        {"upload=7; upload=1; download=2; total=3; expire=4; x=y", false, true, 1, 2, 3, 4},
        {"upload=1; download=2; total=3; expire=253402300800", false, true, 1, 2, 3, none},
        {"upload=1; download=2; total=3; expire=8640000000000001", false, true, 1, 2, 3, none},
        {"upload=1; download=2; total=3; expire=-8640000000000001", false, true, 1, 2, 3, none},
    };
    for (const auto& c : cases) {
        const auto info = ProfileParser::parseSubscriptionInfo(QString::fromLatin1(c.value));
        ASSERT_EQ(!info, c.fails) << c.value;
        if (c.fails) {
            continue;
        }
        ASSERT_EQ(info->has_value(), c.present) << c.value;
        if (!c.present) {
            continue;
        }
        const auto& i = **info;
        EXPECT_EQ(i.upload, c.upload) << c.value;
        EXPECT_EQ(i.download, c.download) << c.value;
        EXPECT_EQ(i.total, c.total) << c.value;
        EXPECT_EQ(i.expire.toSecsSinceEpoch(), c.expire) << c.value;
        EXPECT_FALSE(i.webPageUrl || i.supportUrl) << c.value;
    }
    const auto noExpiry = ProfileParser::parseSubscriptionInfo(
        QStringLiteral("upload=1; download=2; total=0; expire=0"));
    EXPECT_EQ((*noExpiry)->expire.toUTC().date().year(), 4892);
}

TEST_F(ProfileParserTest, ProtocolNames) {
    struct Case {
        const char* content;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"[Peer]\n[Interface]\nvless://u@h:443#X", "WireGuard"},
        {"vmess://eyJhZGQiOiJoIn0=#Named", "VMess"},
        {"vless://u@h:443#My%20server", "My server"},
        {"vless://u@h:443#", "VLESS"},
        {"vless://u@h:443#%20", "VLESS"},
        {"trojan://p@h:443", "Trojan"},
        {"garbage\nhttp://h/x\nSS://abc@h:1", "Shadowsocks"},
        {"ssconf://h/x", "Shadowsocks"},
        {"hy2://h:1\nvless://h", "Hysteria2"},
        {"hysteria://h:1", "Hysteria"},
        {"tuic://h:1", "TUIC"},
        {"ssh://h:22", "SSH"},
        {"wg://h:1", "WireGuard"},
        {"awg://h:1", "AWG"},
        {"shadowtls://h:1", "ShadowTLS"},
        {"mieru://h:1", "Mieru"},
        {"warp://auto", "Warp"},
        {"{\"outbounds\":[]}", "Unknown"},
        {"", "Unknown"},
        {"vless://u@h:1#%E4%BD%A0", "\xe4\xbd\xa0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProfileParser::protocol(QString::fromUtf8(c.content)), QString::fromUtf8(c.name))
            << c.content;
    }
}

TEST_F(ProfileParserTest, RemoteNameRules) {
    UserOverride named;
    named.name = QStringLiteral(" Mine ");
    struct Case {
        const char* what;
        QString url;
        Json headers;
        std::optional<UserOverride> user;
        QString name;
    };
    const std::vector<Case> cases = {
        {"user name untrimmed", QStringLiteral("https://h/s#F"), Json{{"profile-title", "T"}},
         named, QStringLiteral(" Mine ")},
        {"title trimmed", QStringLiteral("https://h/s#F"), Json{{"profile-title", "  T "}},
         std::nullopt, QStringLiteral("T")},
        {"base64 title", QStringLiteral("https://h/s"), Json{{"profile-title", "base64:SGVsbG8="}},
         std::nullopt, QStringLiteral("Hello")},
        {"blank title falls through", QStringLiteral("https://h/s"),
         Json{{"profile-title", "  "},
              {"content-disposition", "attachment; filename=\"plan.yaml\""}},
         std::nullopt, QStringLiteral("plan.yaml")},
        {"list title absent", QStringLiteral("https://h/list"),
         Json{{"profile-title", Json::array({"a", "b"})}}, std::nullopt, QStringLiteral("list")},
        {"fragment kept encoded", QStringLiteral("https://h/s#My%20list"), Json::object(),
         std::nullopt, QStringLiteral("My%20list")},
        {"last piece cut", QStringLiteral("https://h/a/sub.txt?token=1"), Json::object(),
         std::nullopt, QStringLiteral("sub")},
        {"first extension cut", QStringLiteral("https://h/a/x.json.yaml"), Json::object(),
         std::nullopt, QStringLiteral("x")},
        {"trailing slash", QStringLiteral("https://h/a/"), Json::object(), std::nullopt,
         QStringLiteral("Remote Profile")},
        // Only the link's path names it: never its user information or query.
        {"query left out", QStringLiteral("https://h/api/subscribe?token=S3CRET"), Json::object(),
         std::nullopt, QStringLiteral("subscribe")},
        {"user information left out", QStringLiteral("http://bob:pa55word@host"), Json::object(),
         std::nullopt, QStringLiteral("host")},
        {"user information before a path", QStringLiteral("https://bob:pw@h/list.yaml?k=S3CRET"),
         Json::object(), std::nullopt, QStringLiteral("list")},
        {"host with its port", QStringLiteral("http://u:S3CRET@h.example:8080?token=S3CRET"),
         Json::object(), std::nullopt, QStringLiteral("h.example:8080")},
        {"slash only in the query", QStringLiteral("https://h/sub?next=/a/S3CRET"), Json::object(),
         std::nullopt, QStringLiteral("sub")},
        {"empty path and query", QStringLiteral("https://h/?token=S3CRET"), Json::object(),
         std::nullopt, QStringLiteral("Remote Profile")},
        {"not a link", QStringLiteral("::S3CRET::"), Json::object(), std::nullopt,
         QStringLiteral("Remote Profile")},
    };
    const QString file = workFile("vless://u@h:1#Ignored");
    for (const auto& c : cases) {
        const auto parsed =
            ProfileParser::parse(ProfileEntity(remoteProfile(c.url, c.headers, c.user)), file);
        ASSERT_TRUE(parsed) << c.what << ": " << failureText(parsed.error()).toStdString();
        EXPECT_EQ(parsed->name(), c.name) << c.what;
    }
}

// Names keep no control or direction characters, wherever they come from;
// line breaks and tabs become spaces.
TEST_F(ProfileParserTest, NamesDropControlAndDirectionCharacters) {
    const auto user = [](const char* name) {
        UserOverride override;
        override.name = QString::fromUtf8(name);
        return std::optional<UserOverride>(override);
    };
    const auto base64Title = [](const std::string& text) {
        return "base64:" + QByteArray::fromStdString(text).toBase64().toStdString();
    };
    struct Case {
        const char* what;
        QString url;
        Json headers;
        std::optional<UserOverride> user;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"title with an escape sequence and an override", QStringLiteral("https://h/s"),
         Json{{"profile-title",
               "A\x01\x02\x7f\x1b[31mB\xc2\x9b\xe2\x80\xae"
               "evil"}},
         std::nullopt, "A[31mBevil"},
        {"title with line breaks and a tab", QStringLiteral("https://h/s"),
         Json{{"profile-title",
               "\tOne\r\nTwo\rThree\nFour\xe2\x80\xa8"
               "Five\x0b"}},
         std::nullopt, "One Two Three Four Five"},
        {"title of controls only falls through", QStringLiteral("https://h/plan.txt"),
         Json{{"profile-title", "\x1b\x00\xe2\x81\xa6"s}}, std::nullopt, "plan"},
        {"base64 title", QStringLiteral("https://h/s"),
         Json{{"profile-title", base64Title("\xe2\x81\xa7Na\x00me\xe2\x81\xa9\n"s)}}, std::nullopt,
         "Name "},
        {"file name", QStringLiteral("https://h/s"),
         Json{{"content-disposition",
               "attachment; filename=\"a\xe2\x80\xaa"
               "b\x7f.yaml\""}},
         std::nullopt, "ab.yaml"},
        {"user name (a deep link's)", QStringLiteral("https://h/s"), Json::object(),
         user("My\xe2\x80\xadVPN\r\n"), "MyVPN "},
        {"link path (an encoded line break stays encoded)",
         QStringLiteral("https://h/%E2%80%AEevil%0A.txt"), Json::object(), std::nullopt, "evil%0A"},
        {"link fragment stays encoded", QStringLiteral("https://h/s#%E2%80%AEx"), Json::object(),
         std::nullopt, "%E2%80%AEx"},
        {"other letters stay", QStringLiteral("https://h/s"),
         Json{{"profile-title",
               "\xd9\x85\xd8\xb1\xd9\x88\xd8\xb1 \xe2\x80\x8f\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa"}},
         std::nullopt,
         "\xd9\x85\xd8\xb1\xd9\x88\xd8\xb1 \xe2\x80\x8f\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa"},
    };
    const QString file = workFile("vless://u@h:1#Ignored");
    for (const auto& c : cases) {
        const auto parsed =
            ProfileParser::parse(ProfileEntity(remoteProfile(c.url, c.headers, c.user)), file);
        ASSERT_TRUE(parsed) << c.what << ": " << failureText(parsed.error()).toStdString();
        EXPECT_EQ(parsed->name(), QString::fromUtf8(c.name)) << c.what;
    }

    // A pasted configuration named after its first link's fragment.
    LocalProfileEntity local;
    local.id = QStringLiteral("l1");
    local.populatedHeaders = Json::object();
    const auto fromLink = ProfileParser::parse(
        ProfileEntity(local), workFile("vless://u@h:1#A%0D%0AB%E2%80%AE%1B%5B2J\n"));
    ASSERT_TRUE(fromLink);
    EXPECT_EQ(fromLink->name(), QStringLiteral("A B[2J"));
    const auto onlyControls =
        ProfileParser::parse(ProfileEntity(local), workFile("trojan://p@h:1#%E2%80%AE%00\n"));
    ASSERT_TRUE(onlyControls);
    EXPECT_EQ(onlyControls->name(), QStringLiteral("Trojan"));
}

TEST_F(ProfileParserTest, ParseOutcomes) {
    UserOverride disabled;
    disabled.isAutoUpdateDisable = true;
    UserOverride six;
    six.updateInterval = 6;
    UserOverride warpFragment;
    warpFragment.enableWarp = true;
    warpFragment.enableFragment = true;
    const QString fullOverride = QStringLiteral(
        R"({"warp":{"enable":true,"mode":"warp_over_proxy"},"warp2":{"enable":true,"mode":"warp_over_proxy"},"tls-tricks":{"enable-fragment":true}})");
    struct Case {
        const char* what;
        Json headers;
        std::optional<UserOverride> user;
        bool fails;
        std::optional<qint64> intervalSeconds;
        QString override;
    };
    const std::vector<Case> cases = {
        {"interval in hours", Json{{"profile-update-interval", "12"}}, std::nullopt, false, 43200,
         QStringLiteral("{}")},
        {"negative interval kept", Json{{"profile-update-interval", "-2"}}, std::nullopt, false,
         -7200, QStringLiteral("{}")},
        {"real interval fails",
         Json{{"profile-update-interval", "1.5"}},
         std::nullopt,
         true,
         std::nullopt,
         {}},
        {"huge interval fails",
         Json{{"profile-update-interval", "9223372036854775807"}},
         std::nullopt,
         true,
         std::nullopt,
         {}},
        {"joined interval absent", Json{{"profile-update-interval", "12, 6"}}, std::nullopt, false,
         std::nullopt, QStringLiteral("{}")},
        {"listed interval absent", Json{{"profile-update-interval", Json::array({"12", "6"})}},
         std::nullopt, false, std::nullopt, QStringLiteral("{}")},
        {"auto update disabled", Json{{"profile-update-interval", "12"}}, disabled, false,
         std::nullopt, QStringLiteral("{}")},
        {"user interval wins", Json{{"profile-update-interval", "12"}}, six, false, 21600,
         QStringLiteral("{}")},
        {"warp needs exact true", Json{{"enable-warp", "TRUE"}, {"enable-fragment", "1"}},
         std::nullopt, false, std::nullopt, QStringLiteral("{}")},
        {"headers enable both", Json{{"enable-warp", "true"}, {"enable-fragment", "true"}},
         std::nullopt, false, std::nullopt, fullOverride},
        {"user enables both", Json::object(), warpFragment, false, std::nullopt, fullOverride},
        {"final semicolon fails",
         Json{{"subscription-userinfo", "upload=1; download=2; total=3; expire=4;"}},
         std::nullopt,
         true,
         std::nullopt,
         {}},
        {"bad base64 title fails",
         Json{{"profile-title", "base64:@@@"}},
         std::nullopt,
         true,
         std::nullopt,
         {}},
        {"title not UTF-8 fails",
         Json{{"profile-title", "base64:/w=="}},
         std::nullopt,
         true,
         std::nullopt,
         {}},
    };
    const QString file = workFile("");
    for (const auto& c : cases) {
        const auto parsed = ProfileParser::parse(
            ProfileEntity(remoteProfile(QStringLiteral("https://h/s"), c.headers, c.user)), file);
        ASSERT_EQ(!parsed, c.fails) << c.what;
        if (c.fails) {
            EXPECT_TRUE(
                std::holds_alternative<ProfileUnexpectedFailure>(parsed.error().asVariant()))
                << c.what;
            continue;
        }
        const auto& options = parsed->remote()->options;
        ASSERT_EQ(options.has_value(), c.intervalSeconds.has_value()) << c.what;
        if (options) {
            EXPECT_EQ(options->updateInterval, seconds(*c.intervalSeconds)) << c.what;
        }
        EXPECT_EQ(parsed->profileOverride(), c.override) << c.what;
        EXPECT_EQ(parsed->populatedHeaders(), c.headers) << c.what << ": headers unchanged";
    }
}

TEST_F(ProfileParserTest, SubscriptionUrlsOnlyWithInfo) {
    const Json urls{{"profile-web-page-url", "https://web.example.com/p"},
                    {"support-url", "https://t.example.org/help "}};
    Json withInfo = urls;
    withInfo["subscription-userinfo"] = "upload=1; download=2; total=0; expire=0";
    const QString file = workFile("");

    const auto parsed = ProfileParser::parse(
        ProfileEntity(remoteProfile(QStringLiteral("https://h/s"), withInfo)), file);
    ASSERT_TRUE(parsed);
    const auto& info = parsed->remote()->subInfo;
    ASSERT_TRUE(info);
    EXPECT_EQ(info->total, 920233720369) << "no traffic limit";
    EXPECT_EQ(info->webPageUrl, QStringLiteral("https://web.example.com/p"));
    EXPECT_EQ(info->supportUrl, QStringLiteral("https://t.example.org/help "));

    const auto bare = ProfileParser::parse(
        ProfileEntity(remoteProfile(QStringLiteral("https://h/s"), urls)), file);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->remote()->subInfo);

    Json badUrls = withInfo;
    badUrls["support-url"] = "javascript:alert(1)";
    const auto refused = ProfileParser::parse(
        ProfileEntity(remoteProfile(QStringLiteral("https://h/s"), badUrls)), file);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->remote()->subInfo->supportUrl);
}

TEST_F(ProfileParserTest, LocalProfiles) {
    LocalProfileEntity local;
    local.id = QStringLiteral("l1");
    local.name = QStringLiteral("VLESS");
    local.populatedHeaders = Json::object();
    const QString json = workFile(R"({"outbounds":[{"type":"vless"}]})");

    // A fresh paste is named after its content; an edit keeps the stored name.
    const auto fresh = ProfileParser::parse(ProfileEntity(local), json);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->name(), QStringLiteral("Unknown"));
    const auto edited = ProfileParser::offlineUpdate(ProfileEntity(local), json);
    ASSERT_TRUE(edited) << failureText(edited.error()).toStdString();
    EXPECT_EQ(edited->name, QStringLiteral("VLESS"));

    local.name.clear();
    const auto links =
        ProfileParser::parse(ProfileEntity(local), workFile("#profile-title\nvless://u@h:443#\n"));
    ASSERT_TRUE(links);
    EXPECT_EQ(links->name(), QStringLiteral("VLESS"));

    const auto notUtf8 = ProfileParser::parse(ProfileEntity(local), workFile("vless://\xff\xfe"));
    EXPECT_FALSE(notUtf8);
    const auto missing =
        ProfileParser::parse(ProfileEntity(local), dir_.filePath(QStringLiteral("none")));
    EXPECT_FALSE(missing);
}

TEST_F(ProfileParserTest, FailureTextsHideTheLink) {
    const auto parsed = ProfileParser::parse(
        ProfileEntity(remoteProfile(QStringLiteral("https://alice:s3cret@h/tok/abc"),
                                    Json{{"profile-update-interval", "x"}})),
        workFile(""));
    ASSERT_FALSE(parsed);
    EXPECT_FALSE(failureText(parsed.error()).contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(failureText(parsed.error()).contains(QStringLiteral("abc")));
}

TEST_F(ProfileParserTest, OverrideForwardsToTheOptionsMerge) {
    Json options{{"a", Json{{"x", 1}, {"y", 2}}}, {"l", Json::array({1, 2})}};
    ASSERT_TRUE(ProfileParser::applyProfileOverride(options, QStringLiteral("no brace")));
    ASSERT_TRUE(ProfileParser::applyProfileOverride(options, QStringLiteral("{}")));
    ASSERT_TRUE(
        ProfileParser::applyProfileOverride(options, QStringLiteral(R"({"a":{"y":3},"l":[9]})")));
    EXPECT_EQ(options, (Json{{"a", Json{{"x", 1}, {"y", 3}}}, {"l", Json::array({9})}}));
    EXPECT_FALSE(ProfileParser::applyProfileOverride(options, QStringLiteral("[{}]")));
}

}  // namespace
}  // namespace velqor
