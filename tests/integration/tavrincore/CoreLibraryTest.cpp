/*
 * Loads the core library by hand, calls its C entry and then talks to the server behind it over
 * gRPC, with no service layer in between. Environment variables steer the library: one names the
 * file where it records its calls, the others make a set-up fail or leave out the server. The
 * fixture sets the record path before the entry is called, and each test goes on to greet the
 * server with a client of its own. The longer test is one sequence whose steps depend on each
 * other, because the recorders keep every item and the checks address them by index.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/network/LoopbackPorts.h"
#include "support/StreamRecorder.h"
#include "support/TaskResult.h"
#include "tavrincore/client/CoreClient.h"
#include "tavrincore/client/HelloClient.h"

// The core as the app meets it: a library found by its bare name,
// whose `setup` starts a core inside this process, here on this run's core
// port (the test main gives each test process a free one).

namespace velqor {
namespace {

using testing::StreamRecorder;
using testing::taskResult;

using SetupEntry = char* (*)(char*, char*, char*, int, char*, char*, long long, unsigned char);

QString address() {
    return QStringLiteral("127.0.0.1:%1").arg(LoopbackPorts::core());
}
// Nine characters from index 7 are swapped for nine others, so the length stays 100: 7 + 9 + 84.
const QString kSecret = QString(100, QLatin1Char('k')).replace(7, 9, QStringLiteral("Zq9xSECRT"));

// RTLD_NOW resolves the library's symbols at load time, so a missing one fails here with a message
// rather than at a later call. The handle is never closed, which keeps the library and the server
// it runs loaded until the process ends.
SetupEntry loadSetup() {
    void* library = dlopen("libtavrin-core.so", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        ADD_FAILURE() << dlerror();
        return nullptr;
    }
    // The cast is unchecked: SetupEntry has to match the exported function exactly. A missing
    // symbol gives null, which SetUp asserts on.
    return reinterpret_cast<SetupEntry>(dlsym(library, "setup"));
}

class CoreLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dirs_.isValid());
        for (const char* sub : {"base", "work", "temp"}) {
            QDir(dirs_.path()).mkpath(QString::fromLatin1(sub));
        }
        record_ = dirs_.path() + QStringLiteral("/calls.jsonl");
        // Set before the first call of the entry. The file lies in a temporary folder of this
        // test, so the record starts out empty.
        qputenv("VELQOR_CORE_TEST_RECORD", record_.toUtf8());
        setup_ = loadSetup();
        ASSERT_NE(setup_, nullptr);
    }

    void TearDown() override {
        // Cleared here as well as in the tests, because an ASSERT can leave a test while a hook is
        // still set.
        for (const char* name : {"VELQOR_CORE_TEST_RECORD", "VELQOR_CORE_TEST_SETUP_ERROR",
                                 "VELQOR_CORE_TEST_SETUP_NO_SERVER"}) {
            qunsetenv(name);
        }
    }

    // Calls `setup` the way the app does: copies of every text, never freed.
    QString callSetup() {
        // The byte array from toUtf8 lives only until the end of the statement, so strdup has to
        // copy the text before it goes.
        const auto copy = [](const QString& text) { return strdup(text.toUtf8().constData()); };
        char* result =
            setup_(copy(dirs_.path() + "/base"), copy(workingDir()), copy(dirs_.path() + "/temp"),
                   3, copy(address()), copy(kSecret), 0, 1);
        // An empty text means success, anything else is the error. A null result also becomes an
        // empty QString.
        return QString::fromUtf8(result);
    }

    QString workingDir() const { return dirs_.path() + QStringLiteral("/work"); }

    GrpcResult<hello::HelloResponse> greet() {
        HelloClient hello(address());
        hello::HelloRequest request;
        request.set_name("test");
        // Two layers are taken apart: value() unwraps the finished task, and what is returned is
        // still the call's own result, an answer or a gRPC error. The client is local and lives
        // until the wait is over.
        return taskResult(hello.sayHello(request)).value();
    }

    QByteArray fileText(const QString& path) {
        QFile file(path);
        // A file that cannot be opened reads as empty, which is why the long test also looks for
        // text that must be in the record and the log.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dirs_;
    QString record_;
    SetupEntry setup_ = nullptr;
};

TEST_F(CoreLibraryTest, SetupHooksFailOrSkipTheServer) {
    // With this hook the entry returns the text unchanged and no server comes up, so the greeting
    // fails too.
    qputenv("VELQOR_CORE_TEST_SETUP_ERROR", "core refused to start");
    EXPECT_EQ(callSetup().toStdString(), "core refused to start");
    EXPECT_FALSE(greet().has_value());
    qunsetenv("VELQOR_CORE_TEST_SETUP_ERROR");

    qputenv("VELQOR_CORE_TEST_SETUP_NO_SERVER", "1");
    // Set-up reports success here, so only the greeting can tell that nothing is serving.
    EXPECT_EQ(callSetup().toStdString(), "");
    const auto silent = greet();
    ASSERT_FALSE(silent.has_value());
    EXPECT_TRUE(silent.error().isUnavailable());
    qunsetenv("VELQOR_CORE_TEST_SETUP_NO_SERVER");

    // Neither of the two earlier attempts stops a later set-up in the same process from serving.
    EXPECT_EQ(callSetup().toStdString(), "");
    EXPECT_TRUE(greet().has_value());
    EXPECT_FALSE(fileText(record_).contains(kSecret.toUtf8()));
}

TEST_F(CoreLibraryTest, SetUpGreetStartWatchAndStop) {
    ASSERT_EQ(callSetup().toStdString(), "");
    ASSERT_TRUE(greet().has_value());
    EXPECT_EQ(callSetup().toStdString(), "");  // a second set-up finds it serving
    ASSERT_TRUE(greet().has_value());

    // Without the secret nothing is done; with it, everything below.
    const auto unauthorized = taskResult(CoreClient(address()).stop()).value();
    ASSERT_FALSE(unauthorized.has_value());
    EXPECT_EQ(unauthorized.error().code, GrpcStatusCode::unauthenticated);
    // The refusal is checked from the other side too: the call never reached the point where the
    // core records it.
    EXPECT_FALSE(fileText(record_).contains("\"call\":\"Stop\""));
    CoreClient core(address(), kSecret.toUtf8());

    // A profile from share links, parsed by the core into its stored file.
    const QString work = workingDir() + "/configs/p.tmp.json";
    const QString profile = workingDir() + "/configs/p.json";
    QDir().mkpath(workingDir() + "/configs");
    QFile workFile(work);
    ASSERT_TRUE(workFile.open(QIODevice::WriteOnly));
    workFile.write("trojan://pw@a.example:443#A\nvless://id@b.example:8443#B\n");
    workFile.close();
    tvcore::ParseRequest parse;
    // The config path is where the core stores its result, the temp path is where it reads the
    // links.
    parse.set_configpath(profile.toStdString());
    parse.set_temppath(work.toStdString());
    const auto parsed = taskResult(core.parse(parse)).value();
    ASSERT_TRUE(parsed.has_value());
    // A call can succeed at gRPC level and still report a failed parse, so the code in the answer
    // is checked separately.
    ASSERT_EQ(parsed->responsecode(), tvcommon::OK) << parsed->message();

    tvcore::ChangeTavrinSettingsRequest options;
    options.set_tavrinsettingsjson(R"({"mixed-port":12334})");
    EXPECT_EQ(taskResult(core.changeTavrinSettings(options)).value()->messagetype(), tvcore::EMPTY);

    // The streams are opened, and their first items awaited, before the start, so item 0 is the
    // state at rest and no later change is missed. Each recorder is declared after the stream it
    // points to and is therefore destroyed before it.
    auto status = core.coreInfoListener();
    StreamRecorder<CoreInfoStream, tvcore::CoreInfoResponse> statusRecorder(status.get());
    auto main = core.mainOutboundsInfo();
    StreamRecorder<OutboundGroupListStream, tvcore::OutboundGroupList> mainRecorder(main.get());
    auto all = core.outboundsInfo();
    StreamRecorder<OutboundGroupListStream, tvcore::OutboundGroupList> allRecorder(all.get());
    ASSERT_TRUE(statusRecorder.waitForItems(1));
    EXPECT_EQ(statusRecorder.items[0].corestate(), tvcore::STOPPED);
    ASSERT_TRUE(mainRecorder.waitForItems(1));
    ASSERT_TRUE(allRecorder.waitForItems(1));

    tvcore::StartRequest start;
    start.set_configpath(profile.toStdString());
    start.set_disablememorylimit(true);
    start.set_configname("Velqor");
    const auto started = taskResult(core.start(start)).value();
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->messagetype(), tvcore::EMPTY);

    // Three items in all: the STOPPED from the subscription, then STARTING and STARTED.
    ASSERT_TRUE(statusRecorder.waitForItems(3));
    EXPECT_EQ(statusRecorder.items[1].corestate(), tvcore::STARTING);
    EXPECT_EQ(statusRecorder.items[2].corestate(), tvcore::STARTED);
    ASSERT_TRUE(mainRecorder.waitForItems(2));
    ASSERT_TRUE(allRecorder.waitForItems(2));
    // The main list holds just the group select, led by auto. The full list holds two groups, and
    // its first has three items, one more than the profile has links.
    ASSERT_EQ(mainRecorder.items.back().items_size(), 1);
    EXPECT_EQ(mainRecorder.items.back().items(0).tag(), "select");
    EXPECT_EQ(mainRecorder.items.back().items(0).items(0).tag(), "auto");
    ASSERT_EQ(allRecorder.items.back().items_size(), 2);
    EXPECT_EQ(allRecorder.items.back().items(0).items_size(), 3);

    // Bad input gets its answer and the core carries on.
    tvcore::StartRequest missing;
    // Only filled in here; it is sent after the stop, when no running core can answer in place of
    // reading the path.
    missing.set_configpath((workingDir() + "/configs/none.json").toStdString());
    tvcore::ChangeTavrinSettingsRequest broken;
    broken.set_tavrinsettingsjson("{not json");
    EXPECT_EQ(taskResult(core.changeTavrinSettings(broken)).value()->messagetype(),
              tvcore::ERROR_PARSING_CONFIG);
    tvcore::SelectOutboundRequest unknown;
    unknown.set_grouptag("select");
    unknown.set_outboundtag("nowhere");
    const auto refused = taskResult(core.selectOutbound(unknown)).value();
    ASSERT_TRUE(refused.has_value());
    // A refused choice arrives as a normal answer with a FAILED code, not as a gRPC error.
    EXPECT_EQ(refused->code(), tvcommon::FAILED);
    EXPECT_EQ(refused->message(), "outbound not found: nowhere");

    const auto stopped = taskResult(core.stop()).value();
    ASSERT_TRUE(stopped.has_value());
    // Two more states on top of the three seen so far, so the stop is at indexes 3 and 4.
    ASSERT_TRUE(statusRecorder.waitForItems(5));
    EXPECT_EQ(statusRecorder.items[3].corestate(), tvcore::STOPPING);
    EXPECT_EQ(statusRecorder.items[4].corestate(), tvcore::STOPPED);

    const auto refusedStart = taskResult(core.start(missing)).value();
    ASSERT_TRUE(refusedStart.has_value());
    EXPECT_EQ(refusedStart->messagetype(), tvcore::ERROR_READING_CONFIG);
    EXPECT_TRUE(greet().has_value());

    // The secret is in no record and no log line.
    const auto records = fileText(record_);
    // Shows that the record was really written, which gives the absence check after it a meaning.
    EXPECT_TRUE(records.contains("\"call\":\"setup\""));
    EXPECT_FALSE(records.contains(kSecret.toUtf8()));
    const auto boxLog = fileText(workingDir() + "/box.log");
    EXPECT_TRUE(boxLog.contains("core started with 2 outbounds"));
    EXPECT_FALSE(boxLog.contains(kSecret.toUtf8()));
}

}  // namespace
}  // namespace velqor
