#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "core/async/ReplaySubject.h"
#include "core/logger/Logger.h"
#include "tavrincore/CoreLogSource.h"
#include "tvcore.pb.h"

namespace velqor {

class CoreClient;
class CoreStreamRegistry;

// The core facade's log buffer: the last `limit` records of the cores' log
// streams (held under "<prefix>LogListener"), emitted whole on `subject()`
// after each record. Every record is logged again, line by line, at the
// level that matches its own.
class CoreLogBuffer {
  public:
    using Buffer = std::vector<CoreLogMessage>;
    static constexpr int limit = 300;

    CoreLogBuffer(QObject& owner, CoreStreamRegistry& registry, const Logger& logger);

    CoreLogBuffer(const CoreLogBuffer&) = delete;
    CoreLogBuffer& operator=(const CoreLogBuffer&) = delete;

    const std::shared_ptr<ReplaySubject<Buffer>>& subject() const { return subject_; }

    // Empties the buffer without emitting it.
    void clear() { buffer_.clear(); }

    // (Re)starts the log stream of `client` under "<prefix>LogListener", at
    // the level the "log-level" option `logLevel` asks for.
    QCoro::Task<void> listen(QString prefix, std::shared_ptr<const CoreClient> client,
                             QString logLevel);
    // The same, unless that stream already runs on `client` at that level.
    // The core sends every record on each of its log calls: a second call
    // would put each record into the buffer twice, and a restart would lose
    // the records sent while it runs.
    QCoro::Task<void> keepListening(QString prefix, std::shared_ptr<const CoreClient> client,
                                    QString logLevel);

  private:
    // What a key's stream was opened on.
    struct Listening {
        std::weak_ptr<const CoreClient> client;
        tvcore::LogLevel level = tvcore::WARNING;
    };

    void onRecord(const tvcore::LogMessage& record);

    QObject* owner_;
    CoreStreamRegistry& registry_;
    const Logger& logger_;
    std::shared_ptr<ReplaySubject<Buffer>> subject_;
    Buffer buffer_;
    std::map<QString, Listening> listening_;
};

}  // namespace velqor
