#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/directories/AppDirectoriesProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/connection/data/MacosTunHelperServiceProvider.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/settings/data/ConfigOptionRepositoryProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/settings/notifier/ConfigOptionNotifierProvider.h"
#include "integration/CoreRecord.h"
#include "platform/elevation/UnelevatedLauncher.h"
#include "support/EventLoop.h"
#include "support/RefusingPort.h"
#include "support/RunTask.h"

namespace velqor::testing {

// What the tests of the connection over the core library share: the
// file the core records its calls in (named to the core while this object
// lives), a tunnel helper that never runs, the storage and options opened,
// and the connection driven from disconnected to connected. Header-only: for
// the tests that link the application.
class ConnectionOverCore {
  public:
    ConnectionOverCore() : record_(QDir::tempPath() + QStringLiteral("/core-calls.jsonl")) {
        qputenv(kCoreRecordVariable, record_.toUtf8());
    }
    ~ConnectionOverCore() { qunsetenv(kCoreRecordVariable); }
    ConnectionOverCore(const ConnectionOverCore&) = delete;
    ConnectionOverCore& operator=(const ConnectionOverCore&) = delete;

    // The tunnel helper's control: its executable does not exist and its
    // liveness port is held and never answers, so no helper runs.
    Override noHelper() const {
        MacosTunHelperSettings settings;
        settings.helperPath = [] { return QStringLiteral("/nonexistent/velqor-helper"); };
        settings.livenessPort = noHelper_.port();
        return macosTunHelperServiceProvider.overrideWithValue(
            std::make_shared<MacosTunHelperService>(
                std::make_shared<platform::UnelevatedLauncher>(), settings));
    }

    // Opens the directories, the preferences and the core options, and picks
    // the system-proxy mode. False when the preferences or options fail.
    static bool prepare(ProviderContainer& holders) {
        runTask(holders.future(appDirectoriesProvider));
        if (!runTask(holders.future(preferencesStoreProvider)) ||
            !runTask(holders.future(configOptionRepositoryProvider))) {
            return false;
        }
        runTask(holders.notifier(ConfigOptions::serviceMode).update(ServiceMode::systemProxy));
        return true;
    }

    // Watches the connection and the options as the app does, into `keep`.
    static void watch(ProviderContainer& holders, std::vector<Subscription>& keep) {
        keep.push_back(holders.subscribe(connectionNotifierProvider));
        keep.push_back(holders.subscribe(configOptionNotifierProvider));
    }

    static bool waitFor(ProviderContainer& holders, const ConnectionStatus& status,
                        int timeoutMs = 15000) {
        return processEventsUntil(
            [&] {
                const auto state = holders.read(connectionNotifierProvider);
                return state.isData() && state.value() == status;
            },
            timeoutMs);
    }

    // Once the watched connection is disconnected, toggles it and waits until
    // it is connected.
    static bool toggleToConnected(ProviderContainer& holders) {
        if (!waitFor(holders, ConnectionStatus::disconnected())) {
            return false;
        }
        runTask(holders.notifier(connectionNotifierProvider).toggleConnection(), 15000);
        return waitFor(holders, ConnectionStatus::connected());
    }

    // The settings, start, restart and stop calls the core recorded (without
    // the stream and greeting calls), from the `from`-th on.
    std::vector<nlohmann::json> calls(std::size_t from = 0) const { return callsIn(record_, from); }

    // The same calls from the record at `record`.
    static std::vector<nlohmann::json> callsIn(const QString& record, std::size_t from = 0) {
        std::vector<nlohmann::json> result;
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly)) {
            return result;
        }
        for (const auto& line : file.readAll().split('\n')) {
            if (line.trimmed().isEmpty()) {
                continue;
            }
            auto call = nlohmann::json::parse(line.toStdString());
            const auto name = call["call"].get<std::string>();
            if (name == "Start" || name == "Restart" || name == "Stop" ||
                name == "ChangeTavrinSettings") {
                result.push_back(call);
            }
        }
        result.erase(result.begin(),
                     result.begin() + static_cast<std::ptrdiff_t>(std::min(from, result.size())));
        return result;
    }

    // The names of `calls`, in order.
    static std::vector<std::string> names(const std::vector<nlohmann::json>& calls) {
        std::vector<std::string> result;
        for (const auto& call : calls) {
            result.push_back(call["call"].get<std::string>());
        }
        return result;
    }

  private:
    QString record_;
    RefusingPort noHelper_;
};

}  // namespace velqor::testing
