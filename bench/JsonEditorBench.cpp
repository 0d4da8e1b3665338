#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

#include "core/async/TimerScheduler.h"
#include "features/profile/model/ProfileContentReducer.h"
#include "features/profile/widget/json_editor/JsonEditorModel.h"
#include "platform/clipboard/Clipboard.h"

// The JSON editor over a large profile: 10,000 outbounds opened, every row
// expanded, one search, and one edit with its change report (the whole
// document copied for the page). Then the profile details page opening such
// a profile: the configuration as the core generates it (the servers plus
// its own selector, urltest, direct, dns and block outbounds and a route),
// its reduction to outbounds and endpoints, and the editor loading the
// reduced document.

using velqor::JsonEditorModel;
using Json = nlohmann::ordered_json;

namespace {

// Timers that fire only when the benchmark says so.
class BenchTimers : public velqor::TimerScheduler {
  public:
    velqor::Subscription schedule(std::chrono::milliseconds,
                                  std::function<void()> callback) override {
        const auto id = next_++;
        pending_[id] = std::move(callback);
        return velqor::Subscription([this, id] { pending_.erase(id); });
    }
    void fireAll() {
        while (!pending_.empty()) {
            auto node = pending_.extract(pending_.begin());
            node.mapped()();
        }
    }

  private:
    quint64 next_ = 0;
    std::map<quint64, std::function<void()>> pending_;
};

class BenchClipboard : public velqor::platform::Clipboard {
  public:
    tl::expected<void, QString> setText(const QString&) override { return {}; }
    std::optional<QString> text() override { return std::nullopt; }
};

QString largeProfile(int outbounds) {
    Json doc = {{"outbounds", Json::array()}, {"endpoints", Json::array()}};
    for (int i = 0; i < outbounds; ++i) {
        doc["outbounds"].push_back(
            Json{{"type", i % 2 ? "vless" : "trojan"},
                 {"tag", "outbound-" + std::to_string(i)},
                 {"server", "198.51.100." + std::to_string(i % 250)},
                 {"server_port", 443},
                 {"uuid", "6e1c8a4f-93d2-4b7e-8c05-d2a9f61b3e70"},
                 {"tls", {{"enabled", true}, {"server_name", "example.com"}, {"alpn", {"h2"}}}},
                 {"transport", {{"type", "ws"}, {"path", "/"}}}});
    }
    return QString::fromStdString(doc.dump());
}

const QString& profile() {
    static const QString text = largeProfile(10'000);
    return text;
}

void BM_JsonEditorOpen(benchmark::State& state) {
    BenchTimers timers;
    BenchClipboard clipboard;
    for (auto _ : state) {
        JsonEditorModel editor(
            profile(), [](const Json&) { return true; }, timers, clipboard);
        benchmark::DoNotOptimize(editor.rowCount());
    }
}
BENCHMARK(BM_JsonEditorOpen)->Unit(benchmark::kMillisecond);

void BM_JsonEditorExpandAll(benchmark::State& state) {
    BenchTimers timers;
    BenchClipboard clipboard;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        JsonEditorModel editor(
            profile(), [](const Json&) { return true; }, timers, clipboard);
        state.ResumeTiming();
        editor.expandAll();
        rows = editor.rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_JsonEditorExpandAll)->Unit(benchmark::kMillisecond);

// A search with a match near the end, its scroll step included.
void BM_JsonEditorSearch(benchmark::State& state) {
    BenchTimers timers;
    BenchClipboard clipboard;
    JsonEditorModel editor(
        profile(), [](const Json&) { return true; }, timers, clipboard);
    editor.expandAll();
    for (auto _ : state) {
        editor.search(QStringLiteral("outbound-9999"));
        timers.fireAll();
        benchmark::DoNotOptimize(editor.resultCount());
    }
}
BENCHMARK(BM_JsonEditorSearch)->Unit(benchmark::kMillisecond);

// One value edited in the expanded tree and its change report delivered.
void BM_JsonEditorEditAndReport(benchmark::State& state) {
    BenchTimers timers;
    BenchClipboard clipboard;
    std::size_t reported = 0;
    JsonEditorModel editor(
        profile(),
        [&](const Json& value) {
            reported += value["outbounds"].size();
            return true;
        },
        timers, clipboard);
    editor.expandAll();
    const QString path = QStringLiteral("[config, outbounds, 5000, tag]");
    const int row = editor.rowOf(path);
    int round = 0;
    for (auto _ : state) {
        editor.beginEdit(row, false);
        editor.setEditText(QStringLiteral("edited-%1").arg(++round));
        editor.commitEdit(path, false);
        editor.flush();
    }
    benchmark::DoNotOptimize(reported);
}
BENCHMARK(BM_JsonEditorEditAndReport)->Unit(benchmark::kMillisecond);

// The generated configuration of a profile with `outbounds` servers.
QString generatedConfig(int outbounds) {
    Json servers = Json::parse(largeProfile(outbounds).toStdString())["outbounds"];
    Json tags = Json::array();
    for (const auto& server : servers) {
        tags.push_back(server["tag"]);
    }
    Json all = Json::array();
    all.push_back({{"type", "selector"}, {"tag", "select"}, {"outbounds", tags}});
    all.push_back({{"type", "urltest"}, {"tag", "auto"}, {"outbounds", tags}});
    for (auto& server : servers) {
        all.push_back(std::move(server));
    }
    all.push_back({{"type", "direct"}, {"tag", "direct"}});
    all.push_back({{"type", "direct"}, {"tag", "bypass"}});
    all.push_back({{"type", "dns"}, {"tag", "dns-out"}});
    all.push_back({{"type", "block"}, {"tag", "block"}});
    Json doc = {
        {"log", {{"level", "warn"}}},
        {"dns", {{"servers", Json::array({{{"tag", "dns-remote"}, {"address", "1.1.1.1"}}})}}},
        {"inbounds", Json::array({{{"type", "mixed"}, {"listen_port", 12334}}})},
        {"outbounds", all},
        {"endpoints", Json::array()},
        {"route",
         {{"rules", Json::array({{{"protocol", "dns"}, {"outbound", "dns-out"}}})},
          {"final", "select"}}}};
    return QString::fromStdString(doc.dump());
}

const QString& generatedProfile() {
    static const QString text = generatedConfig(10'000);
    return text;
}

void BM_ProfileDetailsGenerate(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(generatedConfig(10'000));
    }
    state.counters["MiB"] = generatedProfile().toUtf8().size() / (1024.0 * 1024.0);
}
BENCHMARK(BM_ProfileDetailsGenerate)->Unit(benchmark::kMillisecond);

void BM_ProfileDetailsReduce(benchmark::State& state) {
    for (auto _ : state) {
        const auto reduced = velqor::ProfileContentReducer::reduce(generatedProfile());
        benchmark::DoNotOptimize(reduced);
    }
}
BENCHMARK(BM_ProfileDetailsReduce)->Unit(benchmark::kMillisecond);

// What the page does with the reduced document: the editor, opened only
// when the document decodes (one parse for both). False, with the run
// marked failed, when it does not.
bool openAsThePage(benchmark::State& state, const QString& reduced, BenchTimers& timers,
                   BenchClipboard& clipboard) {
    const auto editor = JsonEditorModel::openIfDecodes(
        reduced, [](const Json&) { return true; }, timers, clipboard);
    if (!editor) {
        state.SkipWithError("the reduced document does not decode");
        return false;
    }
    benchmark::DoNotOptimize(editor->rowCount());
    return true;
}

// Once the holder has the reduced document.
void BM_ProfileDetailsEditorLoad(benchmark::State& state) {
    BenchTimers timers;
    BenchClipboard clipboard;
    const QString reduced = *velqor::ProfileContentReducer::reduce(generatedProfile());
    for (auto _ : state) {
        if (!openAsThePage(state, reduced, timers, clipboard)) {
            break;
        }
    }
}
BENCHMARK(BM_ProfileDetailsEditorLoad)->Unit(benchmark::kMillisecond);

// The whole opening from the generated text as the page does it: the
// holder reduces it (keeping the document it read), the editor opens over
// that document.
void BM_ProfileDetailsOpen(benchmark::State& state) {
    BenchTimers timers;
    BenchClipboard clipboard;
    for (auto _ : state) {
        auto reduced = velqor::ProfileContentReducer::reduceToDocument(generatedProfile());
        if (!reduced) {
            state.SkipWithError("the generated configuration does not reduce");
            break;
        }
        const auto editor = JsonEditorModel::openDocument(
            std::move(reduced->document), [](const Json&) { return true; }, timers, clipboard);
        benchmark::DoNotOptimize(editor->rowCount());
        benchmark::DoNotOptimize(reduced->text);
    }
}
BENCHMARK(BM_ProfileDetailsOpen)->Unit(benchmark::kMillisecond);

}  // namespace
