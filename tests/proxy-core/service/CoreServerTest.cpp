#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/Base64.h"
#include "service/CallAuthorizer.h"
#include "service/CoreServer.h"
#include "support/StreamRecorder.h"
#include "support/TaskResult.h"
#include "tavrincore/client/CoreClient.h"
#include "tavrincore/client/HelloClient.h"
#include "tvcore.grpc.pb.h"

namespace velqor::proxycore {
namespace {

using velqor::testing::StreamRecorder;
using velqor::testing::taskResult;
using StatusRecorder = StreamRecorder<CoreInfoStream, tvcore::CoreInfoResponse>;
using GroupRecorder = StreamRecorder<OutboundGroupListStream, tvcore::OutboundGroupList>;
using LogRecorder = StreamRecorder<LogMessageStream, tvcore::LogMessage>;

const char* const kSecret = "K7ysm2Qw9ZpLr4Xv8NcB1tHe6UaJd3Gf";

const char* const kTwoServers =
    R"({"outbounds":[{"type":"trojan","tag":"A","server":"a.example","server_port":443},)"
    R"({"type":"vless","tag":"B","server":"203.0.113.9","server_port":8443}]})";

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

template <typename T>
T answer(QCoro::Task<GrpcResult<T>> task) {
    const auto result = taskResult(std::move(task));
    if (!result) {
        ADD_FAILURE() << "no answer";
        return T{};
    }
    if (!result->has_value()) {
        ADD_FAILURE() << result->error().toString().toStdString();
        return T{};
    }
    return **result;
}

std::vector<tvcore::CoreStates> statesOf(const StatusRecorder& recorder) {
    std::vector<tvcore::CoreStates> states;
    for (const auto& item : recorder.items) {
        states.push_back(item.corestate());
    }
    return states;
}

std::vector<std::string> tagsOf(const tvcore::OutboundGroup& group) {
    std::vector<std::string> tags;
    for (const auto& item : group.items()) {
        tags.push_back(item.tag());
    }
    return tags;
}

class CoreServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dirs_.isValid());
        workingDir_ = dirs_.path().toStdString() + "/work";
        server_ = std::make_unique<CoreServer>(
            CoreDirectories{dirs_.path().toStdString(), workingDir_, dirs_.path().toStdString()},
            false, kSecret);
        ASSERT_EQ(server_->start("127.0.0.1:0"), "");
        client_ = std::make_unique<CoreClient>(target(), QByteArray(kSecret));
    }

    void TearDown() override {
        for (const char* name : {"VELQOR_CORE_TEST_RECORD", "VELQOR_CORE_TEST_START_FAIL_TYPE",
                                 "VELQOR_CORE_TEST_START_FAIL_MESSAGE"}) {
            qunsetenv(name);
        }
    }

    QString target() const { return QStringLiteral("127.0.0.1:%1").arg(server_->port()); }

    std::string writeFile(const std::string& name, const std::string& content) {
        const std::string path = dirs_.path().toStdString() + "/" + name;
        std::ofstream(path) << content;
        return path;
    }

    tvcore::CoreInfoResponse start(const std::string& path) {
        tvcore::StartRequest request;
        request.set_configpath(path);
        request.set_configname("Velqor");
        return answer(client_->start(request));
    }

    tvcore::ParseResponse parse(const std::string& configPath, const std::string& tempPath) {
        tvcore::ParseRequest request;
        request.set_configpath(configPath);
        request.set_temppath(tempPath);
        return answer(client_->parse(request));
    }

    tvcommon::Response select(const std::string& group, const std::string& outbound) {
        tvcore::SelectOutboundRequest request;
        request.set_grouptag(group);
        request.set_outboundtag(outbound);
        return answer(client_->selectOutbound(request));
    }

    QTemporaryDir dirs_;
    std::string workingDir_;
    std::unique_ptr<CoreServer> server_;
    std::unique_ptr<CoreClient> client_;
};

TEST_F(CoreServerTest, LifecycleShowsEveryStateOnTheStatusStream) {
    auto status = client_->coreInfoListener();
    StatusRecorder recorder(status.get());
    ASSERT_TRUE(recorder.waitForItems(1));  // the current state comes first
    EXPECT_EQ(recorder.items[0].corestate(), tvcore::STOPPED);

    const auto started = start(writeFile("a.json", kTwoServers));
    EXPECT_EQ(started.corestate(), tvcore::STARTED);
    EXPECT_EQ(started.messagetype(), tvcore::EMPTY);
    ASSERT_TRUE(recorder.waitForItems(3));

    const auto again = start(writeFile("b.json", kTwoServers));
    EXPECT_EQ(again.messagetype(), tvcore::ALREADY_STARTED);

    const auto stopped = answer(client_->stop());
    EXPECT_EQ(stopped.corestate(), tvcore::STOPPED);
    EXPECT_EQ(stopped.messagetype(), tvcore::EMPTY);
    ASSERT_TRUE(recorder.waitForItems(5));
    EXPECT_EQ(statesOf(recorder),
              (std::vector<tvcore::CoreStates>{tvcore::STOPPED, tvcore::STARTING, tvcore::STARTED,
                                               tvcore::STOPPING, tvcore::STOPPED}));

    EXPECT_EQ(answer(client_->stop()).messagetype(), tvcore::ALREADY_STOPPED);

    // A second listener starts from the state as it is now.
    auto late = client_->coreInfoListener();
    StatusRecorder lateRecorder(late.get());
    ASSERT_TRUE(lateRecorder.waitForItems(1));
    EXPECT_EQ(lateRecorder.items[0].corestate(), tvcore::STOPPED);
}

TEST_F(CoreServerTest, StartRefusesBadConfigurationsAndStaysStopped) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no file
        tvcore::MessageType type;
    };
    const std::vector<Case> cases = {
        {"missing file", std::nullopt, tvcore::ERROR_READING_CONFIG},
        {"empty file", "", tvcore::EMPTY_CONFIGURATION},
        {"not json", "vless://x@y:1", tvcore::ERROR_PARSING_CONFIG},
        {"no outbounds", R"({"outbounds":[]})", tvcore::ERROR_BUILDING_CONFIG},
    };
    auto status = client_->coreInfoListener();
    StatusRecorder recorder(status.get());
    ASSERT_TRUE(recorder.waitForItems(1));
    std::size_t expected = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.content ? writeFile("bad.json", *c.content)
                                           : dirs_.path().toStdString() + "/missing.json";
        const auto reply = start(path);
        EXPECT_EQ(reply.corestate(), tvcore::STOPPED);
        EXPECT_EQ(reply.messagetype(), c.type);
        EXPECT_FALSE(reply.message().empty());
        ASSERT_TRUE(recorder.waitForItems(++expected));
        EXPECT_EQ(recorder.items.back().SerializeAsString(), reply.SerializeAsString());
        QFile::remove(QString::fromStdString(path));
    }
    // Still serving.
    EXPECT_EQ(start(writeFile("good.json", kTwoServers)).corestate(), tvcore::STARTED);
}

TEST_F(CoreServerTest, RestartCyclesThroughStopped) {
    const auto path = writeFile("a.json", kTwoServers);
    start(path);
    auto status = client_->coreInfoListener();
    StatusRecorder recorder(status.get());
    ASSERT_TRUE(recorder.waitForItems(1));

    tvcore::StartRequest request;
    request.set_configpath(path);
    request.set_delaystart(true);
    EXPECT_EQ(answer(client_->restart(request)).messagetype(), tvcore::EMPTY);

    ASSERT_TRUE(recorder.waitForItems(5));
    EXPECT_EQ(statesOf(recorder),
              (std::vector<tvcore::CoreStates>{tvcore::STARTED, tvcore::STOPPING, tvcore::STOPPED,
                                               tvcore::STARTING, tvcore::STARTED}));
}

TEST_F(CoreServerTest, OptionsMustBeAJsonObjectAndShapeTheFullConfiguration) {
    for (const char* bad : {"not json", "[1,2]", ""}) {
        tvcore::ChangeTavrinSettingsRequest request;
        request.set_tavrinsettingsjson(bad);
        const auto reply = answer(client_->changeTavrinSettings(request));
        EXPECT_EQ(reply.messagetype(), tvcore::ERROR_PARSING_CONFIG) << bad;
        EXPECT_FALSE(reply.message().empty());
    }
    tvcore::ChangeTavrinSettingsRequest request;
    request.set_tavrinsettingsjson(R"({"mixed-port":2080,"warp":{"license-key":"secret-key"}})");
    EXPECT_EQ(answer(client_->changeTavrinSettings(request)).messagetype(), tvcore::EMPTY);

    const auto full = parse(writeFile("p.json", kTwoServers), "");
    ASSERT_EQ(full.responsecode(), tvcommon::OK) << full.message();
    const auto config = nlohmann::json::parse(full.content());
    EXPECT_EQ(config["inbounds"][0]["listen_port"], 2080);
    EXPECT_EQ(config["outbounds"][0]["tag"], "select");

    // Option values stay out of the core's log.
    EXPECT_EQ(readText(workingDir_ + "/box.log").find("secret-key"), std::string::npos);
}

TEST_F(CoreServerTest, ParseWritesTheProfileFileOrSaysWhyNot) {
    const std::string profile = dirs_.path().toStdString() + "/configs/p.json";
    const auto work =
        writeFile("p.tmp.json", "trojan://pw@a.example:443#A\nvless://id@b.example:8443#B\n");
    const auto ok = parse(profile, work);
    ASSERT_EQ(ok.responsecode(), tvcommon::OK) << ok.message();
    const auto stored = nlohmann::json::parse(readText(profile));
    ASSERT_EQ(stored["outbounds"].size(), 2u);
    EXPECT_EQ(stored["outbounds"][1]["tag"], "B");
    // The stored profile is a configuration a start accepts.
    EXPECT_EQ(start(profile).corestate(), tvcore::STARTED);

    struct Case {
        const char* name;
        std::string tempPath;
    };
    const std::vector<Case> failures = {
        {"missing work file", dirs_.path().toStdString() + "/none.tmp.json"},
        {"no outbound", writeFile("x.tmp.json", "just some text")},
        {"broken json", writeFile("y.tmp.json", "{\"outbounds\": [{\"password\": pw-secret")},
    };
    for (const auto& c : failures) {
        const auto reply = parse(dirs_.path().toStdString() + "/configs/q.json", c.tempPath);
        EXPECT_EQ(reply.responsecode(), tvcommon::FAILED) << c.name;
        EXPECT_FALSE(reply.message().empty()) << c.name;
    }
    EXPECT_FALSE(QFile::exists(dirs_.path() + "/configs/q.json"));
    // The core's log says where a configuration broke, not what it holds.
    const auto log = readText(workingDir_ + "/box.log");
    EXPECT_NE(log.find("parse failed: configuration is not valid JSON at line 1"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("pw-secret"), std::string::npos) << log;
    EXPECT_EQ(parse(dirs_.path().toStdString() + "/configs/none.json", "").responsecode(),
              tvcommon::FAILED);
}

TEST_F(CoreServerTest, GroupsFollowStartSelectionTestsAndStop) {
    auto main = client_->mainOutboundsInfo();
    GroupRecorder mainRecorder(main.get());
    auto all = client_->outboundsInfo();
    GroupRecorder allRecorder(all.get());
    ASSERT_TRUE(mainRecorder.waitForItems(1));
    ASSERT_TRUE(allRecorder.waitForItems(1));
    EXPECT_EQ(mainRecorder.items[0].items_size(), 0);  // stopped: no groups
    EXPECT_EQ(select("select", "A").code(), tvcommon::FAILED);

    start(writeFile("a.json", kTwoServers));
    ASSERT_TRUE(mainRecorder.waitForItems(2));
    ASSERT_TRUE(allRecorder.waitForItems(2));
    const auto& mainList = mainRecorder.items.back();
    ASSERT_EQ(mainList.items_size(), 1);
    EXPECT_EQ(mainList.items(0).tag(), "select");
    EXPECT_EQ(mainList.items(0).selected(), "auto");
    EXPECT_EQ(tagsOf(mainList.items(0)), (std::vector<std::string>{"auto", "A", "B"}));
    EXPECT_TRUE(mainList.items(0).items(0).isgroup());
    const auto& allList = allRecorder.items.back();
    ASSERT_EQ(allList.items_size(), 2);
    EXPECT_EQ(allList.items(0).tag(), "select");
    EXPECT_EQ(allList.items(1).tag(), "auto");
    // The server's address is not the exit's: no address, no country.
    EXPECT_EQ(allList.items(0).items(2).ipinfo().ip(), "");
    EXPECT_EQ(allList.items(0).items(2).ipinfo().country_code(), "");

    EXPECT_EQ(select("select", "B").code(), tvcommon::OK);
    ASSERT_TRUE(mainRecorder.waitForItems(3));
    EXPECT_EQ(mainRecorder.items.back().items(0).selected(), "B");
    EXPECT_EQ(tagsOf(mainRecorder.items.back().items(0)),
              (std::vector<std::string>{"B", "auto", "A"}));  // the chosen one first
    EXPECT_TRUE(mainRecorder.items.back().items(0).items(0).isselected());

    tvcore::UrlTestRequest test;
    test.set_tag("select");
    EXPECT_EQ(answer(client_->urlTest(test)).code(), tvcommon::OK);
    ASSERT_TRUE(allRecorder.waitForItems(4));
    for (const auto& item : allRecorder.items.back().items(1).items()) {
        EXPECT_EQ(item.urltestdelay(), CoreEngine::delayFor(item.tag())) << item.tag();
        EXPECT_GT(item.urltesttime().seconds(), 0);
    }
    test.set_tag("");  // the active proxy's test names no group
    EXPECT_EQ(answer(client_->urlTest(test)).code(), tvcommon::OK);

    answer(client_->stop());
    EXPECT_TRUE(
        testing::processEventsUntil([&] { return mainRecorder.items.back().items_size() == 0; }));
}

TEST_F(CoreServerTest, SelectionAndTestsRefuseUnknownNames) {
    start(writeFile("a.json", kTwoServers));
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"select", "nowhere", "outbound not found: nowhere"},
        {"auto", "A", "outbound group is not selectable: auto"},
        {"other", "A", "outbound group not found: other"},
    };
    for (const auto& [group, outbound, message] : cases) {
        const auto reply = select(group, outbound);
        EXPECT_EQ(reply.code(), tvcommon::FAILED);
        EXPECT_EQ(reply.message(), message);
    }
    tvcore::UrlTestRequest test;
    test.set_tag("missing");
    const auto reply = answer(client_->urlTest(test));
    EXPECT_EQ(reply.code(), tvcommon::FAILED);
    EXPECT_EQ(reply.message(), "outbound group not found: missing");
}

TEST_F(CoreServerTest, WarpCredentialsAreWireGuardShaped) {
    const auto fresh = answer(client_->generateWarpConfig(tvcore::GenerateWarpConfigRequest{}));
    EXPECT_FALSE(fresh.account().accountid().empty());
    EXPECT_FALSE(fresh.account().accesstoken().empty());
    EXPECT_FALSE(fresh.log().empty());
    const auto& config = fresh.config();
    EXPECT_EQ(Base64::decode(config.private_key()).value_or("").size(), 32u);
    EXPECT_EQ(Base64::decode(config.peer_public_key()).value_or("").size(), 32u);
    EXPECT_EQ(Base64::decode(config.client_id()).value_or("").size(), 3u);
    EXPECT_EQ(config.local_address_ipv4(), "172.16.0.2/32");
    EXPECT_EQ(config.local_address_ipv6().rfind("2606:4700:110:", 0), 0u);

    tvcore::GenerateWarpConfigRequest again;
    again.set_licensekey("lic-123");
    again.set_accountid(fresh.account().accountid());
    again.set_accesstoken(fresh.account().accesstoken());
    const auto reused = answer(client_->generateWarpConfig(again));
    EXPECT_EQ(reused.account().accountid(), fresh.account().accountid());
    EXPECT_EQ(reused.account().accesstoken(), fresh.account().accesstoken());
    EXPECT_NE(reused.config().private_key(), config.private_key());
    EXPECT_EQ(reused.log().find("lic-123"), std::string::npos);
}

TEST_F(CoreServerTest, LogRecordsAtOrAboveTheLevelAndInBoxLog) {
    const QString record = dirs_.path() + "/calls.jsonl";
    qputenv("VELQOR_CORE_TEST_RECORD", record.toUtf8());
    tvcore::LogRequest request;
    request.set_level(tvcore::ERROR);
    auto errors = client_->logListener(request);
    LogRecorder errorRecorder(errors.get());
    request.set_level(tvcore::INFO);
    auto infos = client_->logListener(request);
    LogRecorder infoRecorder(infos.get());
    // Both calls are open (the core noted them) before anything is logged.
    ASSERT_TRUE(testing::processEventsUntil([&] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) && file.readAll().count("\"LogListener\"") == 2;
    }));

    start(dirs_.path().toStdString() + "/missing.json");  // an error record
    start(writeFile("a.json", kTwoServers));              // info records

    ASSERT_TRUE(infoRecorder.waitForItems(3));
    ASSERT_TRUE(errorRecorder.waitForItems(1));
    testing::processEventsFor(100);
    for (const auto& record : errorRecorder.items) {
        EXPECT_GE(record.level(), tvcore::ERROR) << record.message();
    }
    for (const auto& record : infoRecorder.items) {
        EXPECT_GE(record.level(), tvcore::INFO) << record.message();
        EXPECT_GT(record.time().seconds(), 0);
    }
    EXPECT_EQ(errorRecorder.items.size(), 1u);

    const auto file = readText(workingDir_ + "/box.log");
    EXPECT_NE(file.find(" ERROR start failed: ERROR_READING_CONFIG"), std::string::npos) << file;
    EXPECT_NE(file.find(" INFO core started with 2 outbounds"), std::string::npos) << file;
    // Each latency test's outcome, as a run's log shows it.
    EXPECT_NE(file.find(" INFO url test A: "), std::string::npos) << file;
    EXPECT_NE(file.find(" INFO url test B: "), std::string::npos) << file;
    EXPECT_EQ(file.find(" DEBUG "), std::string::npos) << "debug records only in debug mode";
}

TEST_F(CoreServerTest, HooksFailStartsAndRecordCalls) {
    const QString record = dirs_.path() + "/calls.jsonl";
    qputenv("VELQOR_CORE_TEST_RECORD", record.toUtf8());
    qputenv("VELQOR_CORE_TEST_START_FAIL_TYPE", "START_SERVICE");
    qputenv("VELQOR_CORE_TEST_START_FAIL_MESSAGE", "permission denied");
    auto status = client_->coreInfoListener();
    StatusRecorder recorder(status.get());
    ASSERT_TRUE(recorder.waitForItems(1));

    const auto path = writeFile("a.json", kTwoServers);
    const auto refused = start(path);
    EXPECT_EQ(refused.corestate(), tvcore::STOPPED);
    EXPECT_EQ(refused.messagetype(), tvcore::START_SERVICE);
    EXPECT_EQ(refused.message(), "permission denied");
    ASSERT_TRUE(recorder.waitForItems(2));
    EXPECT_EQ(recorder.items.back().messagetype(), tvcore::START_SERVICE);

    qputenv("VELQOR_CORE_TEST_START_FAIL_TYPE", "4");  // by number too
    EXPECT_EQ(start(path).messagetype(), tvcore::START_SERVICE);
    qunsetenv("VELQOR_CORE_TEST_START_FAIL_TYPE");
    EXPECT_EQ(start(path).corestate(), tvcore::STARTED);  // read again on every call

    std::vector<nlohmann::json> lines;
    std::ifstream in(record.toStdString());
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0]["call"], "CoreInfoListener");
    EXPECT_EQ(lines[1]["call"], "Start");
    EXPECT_EQ(lines[1]["request"]["configPath"], path);
    EXPECT_EQ(lines[1]["request"]["configName"], "Velqor");
    EXPECT_FALSE(lines[1]["request"].contains("delayStart"));
}

TEST_F(CoreServerTest, ShutdownEndsOpenStreams) {
    auto status = client_->coreInfoListener();
    StatusRecorder statusRecorder(status.get());
    auto logs = client_->logListener(tvcore::LogRequest{});
    LogRecorder logRecorder(logs.get());
    ASSERT_TRUE(statusRecorder.waitForItems(1));

    server_->shutdown();

    ASSERT_TRUE(statusRecorder.waitForClosed());
    ASSERT_TRUE(logRecorder.waitForClosed());
    EXPECT_FALSE(statusRecorder.error.has_value());
}

}  // namespace
}  // namespace velqor::proxycore

namespace velqor::proxycore {
namespace {

template <typename T>
std::optional<GrpcStatusCode> failureOf(QCoro::Task<GrpcResult<T>> task) {
    const auto result = taskResult(std::move(task));
    if (!result || result->has_value()) {
        return std::nullopt;
    }
    return result->error().code;
}

template <typename Recorder, typename Stream>
std::optional<GrpcStatusCode> streamFailureOf(std::unique_ptr<Stream> stream) {
    Recorder recorder(stream.get());
    if (!recorder.waitForClosed() || !recorder.items.empty() || !recorder.error) {
        return std::nullopt;
    }
    return recorder.error->code;
}

// Without the set-up secret every call of the core service is refused before
// anything is done, while the greeting answers anyone.
TEST_F(CoreServerTest, TheCoreServiceRefusesCallsWithoutTheSecret) {
    const QString record = dirs_.path() + "/calls.jsonl";
    qputenv("VELQOR_CORE_TEST_RECORD", record.toUtf8());
    const auto config = writeFile("a.json", kTwoServers);
    const std::string profile = dirs_.path().toStdString() + "/configs/p.json";
    const std::string secret(kSecret);
    const std::vector<std::pair<const char*, QByteArray>> callers = {
        {"no authorization", QByteArray()},
        {"another secret", QByteArray("x").repeated(static_cast<qsizetype>(secret.size()))},
        {"the secret's first half", QByteArray::fromStdString(secret.substr(0, 16))},
        {"the secret and more", QByteArray::fromStdString(secret + "0")},
    };
    const auto unauthenticated = std::optional(GrpcStatusCode::unauthenticated);
    for (const auto& [name, key] : callers) {
        SCOPED_TRACE(name);
        const CoreClient stranger(target(), key);
        tvcore::StartRequest start;
        start.set_configpath(config);
        EXPECT_EQ(failureOf(stranger.start(start)), unauthenticated);
        EXPECT_EQ(failureOf(stranger.restart(start)), unauthenticated);
        EXPECT_EQ(failureOf(stranger.stop()), unauthenticated);
        tvcore::ChangeTavrinSettingsRequest options;
        options.set_tavrinsettingsjson(R"({"mixed-port":1})");
        EXPECT_EQ(failureOf(stranger.changeTavrinSettings(options)), unauthenticated);
        tvcore::ParseRequest parse;
        parse.set_configpath(profile);
        parse.set_temppath(config);
        EXPECT_EQ(failureOf(stranger.parse(parse)), unauthenticated);
        EXPECT_EQ(failureOf(stranger.generateWarpConfig({})), unauthenticated);
        EXPECT_EQ(failureOf(stranger.selectOutbound({})), unauthenticated);
        EXPECT_EQ(failureOf(stranger.urlTest({})), unauthenticated);
        EXPECT_EQ(streamFailureOf<StatusRecorder>(stranger.coreInfoListener()), unauthenticated);
        EXPECT_EQ(streamFailureOf<LogRecorder>(stranger.logListener({})), unauthenticated);
        EXPECT_EQ(streamFailureOf<GroupRecorder>(stranger.mainOutboundsInfo()), unauthenticated);
        EXPECT_EQ(streamFailureOf<GroupRecorder>(stranger.outboundsInfo()), unauthenticated);

        const auto greeting = taskResult(HelloClient(target()).sayHello({}));
        ASSERT_TRUE(greeting);
        EXPECT_TRUE(greeting->has_value());
    }
    // Nothing was done: no call recorded, no profile written, still stopped
    // with the options it had.
    std::ifstream calls(record.toStdString());
    for (std::string line; std::getline(calls, line);) {
        EXPECT_EQ(nlohmann::json::parse(line)["call"], "SayHello");
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(profile)));
    EXPECT_EQ(answer(client_->stop()).messagetype(), tvcore::ALREADY_STOPPED);
    const auto full = parse(config, "");
    ASSERT_EQ(full.responsecode(), tvcommon::OK) << full.message();
    EXPECT_NE(nlohmann::json::parse(full.content())["inbounds"][0]["listen_port"], 1);

    // The scheme and the number of headers count too.
    const auto stub = tvcore::Core::NewStub(
        grpc::CreateChannel(target().toStdString(), grpc::InsecureChannelCredentials()));
    struct Header {
        const char* name;
        std::vector<std::string> values;
        bool accepted;
    };
    const std::vector<Header> headers = {
        {"another scheme", {"Basic " + secret}, false},
        {"no scheme", {secret}, false},
        {"twice", {"Bearer " + secret, "Bearer " + secret}, false},
        {"once", {"Bearer " + secret}, true},
        {"lower-case scheme", {"bearer " + secret}, true},  // a scheme's case does not count
    };
    for (const auto& header : headers) {
        grpc::ClientContext context;
        for (const auto& value : header.values) {
            context.AddMetadata("authorization", value);
        }
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
        tvcore::CoreInfoResponse reply;
        const auto status = stub->Stop(&context, tvcommon::Empty{}, &reply);
        EXPECT_EQ(status.error_code(),
                  header.accepted ? grpc::StatusCode::OK : grpc::StatusCode::UNAUTHENTICATED)
            << header.name;
    }
}

TEST(CallAuthorizer, ComparesWholeSecrets) {
    struct Case {
        std::string given;
        std::string expected;
        bool same;
    };
    const std::vector<Case> cases = {
        {"abc123", "abc123", true},
        {"abc124", "abc123", false},
        {"xbc123", "abc123", false},
        {"abc12", "abc123", false},
        {"abc1234", "abc123", false},
        {"", "abc123", false},
        {"", "", false},  // no secret set: nothing matches
        {std::string("abc\0", 4), "abc", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallAuthorizer::sameSecret(c.given, c.expected), c.same)
            << c.given << " / " << c.expected;
    }
}

}  // namespace
}  // namespace velqor::proxycore
