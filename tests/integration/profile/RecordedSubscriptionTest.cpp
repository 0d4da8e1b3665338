#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "core/db/converters/DateTimeTextConverter.h"
#include "core/state/Holders.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "support/LoopbackHttpServer.h"
#include "support/ProfilesOverCore.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"

// Subscription bodies as servers send them, with their response headers,
// served by a loopback server and added through the real repository: the
// real parser downloads and reads them, the core checks the
// expanded work file and writes the profile file. One process per test.

namespace velqor {
namespace {

using testing::LoopbackHttpServer;
using testing::readAll;
using testing::recordedInput;
using testing::runTask;
using Json = nlohmann::ordered_json;

// The "name: value" lines of a recorded headers file, in order.
QList<QPair<QByteArray, QByteArray>> recordedHeaders(const QString& name) {
    QList<QPair<QByteArray, QByteArray>> headers;
    for (const QByteArray& line : readAll(recordedInput(name)).split('\n')) {
        const auto colon = line.indexOf(':');
        if (colon > 0) {
            headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
    }
    return headers;
}

class RecordedSubscriptionTest : public ::testing::Test, protected testing::ProfilesOverCore {
  protected:
    void SetUp() override {
        ASSERT_TRUE(openProfiles());
        repository = runTask(holders.future(profileRepositoryProvider));
    }

    // Serves the recorded body `name` (with "<name>.headers" when given) at
    // `path`, adds it and answers the stored row, by column name.
    std::map<QString, QString> add(const QString& name, bool withHeaders, const QString& path) {
        body = readAll(recordedInput("subscriptions/" + name));
        EXPECT_FALSE(body.isEmpty()) << name.toStdString();
        headers = withHeaders ? recordedHeaders("subscriptions/" + name + ".headers")
                              : QList<QPair<QByteArray, QByteArray>>{};
        const QString link = server.url(path).toString();
        const auto done = runTask(repository->upsertRemote(link)(), 20000);
        EXPECT_TRUE(done) << done.error().toString().toStdString();
        for (auto& row : rows()) {
            if (row[QStringLiteral("url")] == link) {
                return row;
            }
        }
        ADD_FAILURE() << "no row for " << link.toStdString();
        return {};
    }

    // The profile file the core wrote for the row.
    Json profileFile(const std::map<QString, QString>& row) {
        const auto id = row.find(QStringLiteral("id"));
        if (id == row.end()) {
            return nullptr;
        }
        const QByteArray text = readAll(configs + "/" + id->second + ".json");
        return Json::parse(text.toStdString(), nullptr, false);
    }

    // Type and tag of each outbound of a profile file.
    static std::vector<std::pair<std::string, std::string>> outbounds(const Json& config) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& outbound : config.value("outbounds", Json::array())) {
            out.emplace_back(outbound.value("type", ""), outbound.value("tag", ""));
        }
        return out;
    }

    // A stored date-time column in UTC, ISO form; empty when unreadable.
    static QString utcOf(const QString& stored) {
        const auto parsed = DateTimeTextConverter::fromSql(stored);
        return parsed ? parsed->toUTC().toString(Qt::ISODate) : QString();
    }

    std::shared_ptr<ProfileRepository> repository;
};

const std::vector<std::pair<std::string, std::string>> sixLinkOutbounds = {
    {"vless", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Frankfurt Reality"},
    {"vmess", "NL Amsterdam WS"},
    {"trojan", "Helsinki Trojan"},
    {"shadowsocks", "Warsaw SS"},
    {"hysteria2", "Stockholm Hy2"},
    {"tuic", "New York TUIC"},
};

TEST_F(RecordedSubscriptionTest, AListOfLinksWithEveryHeader) {
    auto row = add("links.txt", true, "/sub/8f3kq2w9");
    EXPECT_EQ(row["name"], QString::fromUtf8("Example Net ✈ Main"));
    EXPECT_EQ(row["update_interval"], "43200");
    EXPECT_EQ(row["upload"], "1073741824");
    EXPECT_EQ(row["download"], "5368709120");
    EXPECT_EQ(row["total"], "107374182400");
    EXPECT_EQ(utcOf(row["expire"]), "2027-01-01T00:00:00Z");
    EXPECT_EQ(row["support_url"], "https://t.example/examplenet_support");
    EXPECT_EQ(row["web_page_url"], "https://panel.example/sub/8f3kq2w9");
    EXPECT_EQ(row["profile_override"], "{}");
    // Only the subscription headers are kept, the response's other ones not.
    const auto kept = Json::parse(row["populated_headers"].toStdString());
    std::vector<std::string> names;
    for (const auto& [name, value] : kept.items()) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"content-disposition", "profile-title",
                                               "profile-update-interval", "subscription-userinfo",
                                               "support-url", "profile-web-page-url"}));
    EXPECT_EQ(outbounds(profileFile(row)), sixLinkOutbounds);
}

TEST_F(RecordedSubscriptionTest, TheSameListInBase64WithoutHeaders) {
    auto row = add("links.base64", false, "/api/sub/7m2xq4");
    EXPECT_EQ(row["name"], "7m2xq4");
    for (const char* column : {"update_interval", "upload", "download", "total", "expire",
                               "web_page_url", "support_url"}) {
        EXPECT_EQ(row[column], "NULL") << column;
    }
    EXPECT_EQ(row["populated_headers"], "{}");
    EXPECT_EQ(outbounds(profileFile(row)), sixLinkOutbounds);
}

TEST_F(RecordedSubscriptionTest, ASingBoxDocumentPassesUnchanged) {
    auto row = add("sing-box.json", true, "/sub/8f3kq2w9/sing-box");
    EXPECT_EQ(row["name"], "Example Net (sing-box)");
    EXPECT_EQ(row["update_interval"], "86400");
    // No limits: the values that stand for none.
    EXPECT_EQ(row["upload"], "0");
    EXPECT_EQ(row["total"], "920233720369");
    EXPECT_TRUE(utcOf(row["expire"]).startsWith("4892-")) << row["expire"].toStdString();
    EXPECT_EQ(row["web_page_url"], "https://panel.example/sub/8f3kq2w9");
    EXPECT_EQ(row["support_url"], "NULL");
    EXPECT_EQ(profileFile(row), Json::parse(body.toStdString()));
}

TEST_F(RecordedSubscriptionTest, CommentLineHeadersInACrlfBodyWithBlankLines) {
    auto row = add("comments-crlf.txt", false, "/s/homelab.txt");
    EXPECT_EQ(row["name"], "Home Lab");
    EXPECT_EQ(row["update_interval"], "21600");
    EXPECT_EQ(row["upload"], "0");
    EXPECT_EQ(row["download"], "2147483648");
    EXPECT_EQ(row["total"], "53687091200");
    EXPECT_EQ(utcOf(row["expire"]), "2030-01-01T00:00:00Z");
    EXPECT_EQ(row["support_url"], "https://help.example/faq");
    EXPECT_EQ(row["web_page_url"], "https://panel.example/u/homelab");
    EXPECT_EQ(outbounds(profileFile(row)),
              (std::vector<std::pair<std::string, std::string>>{
                  {"vless", "Home DE"}, {"trojan", "Home FI"}, {"hysteria2", "Home SE"}}));
}

}  // namespace
}  // namespace velqor
