#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>

#include "core/logger/Logger.h"

namespace velqor {

class CoreStream;
struct GrpcError;

// The core facade's keyed streams: at most one stream under each key
// ("bgStatusListener", "fgLogListener"), so that restarting
// a listener replaces it and never adds a second.
//
// Holding a key takes two steps: `release` cancels and awaits the stream
// held under the key and marks the key as opening; `hold` then keeps the
// newly opened stream under it. A stream that ends with an error leaves its
// key; an expected end (cancelled, unavailable, an HTTP/2 reset) is logged
// at debug level, any other error as an error.
//
// Streams are owned by `owner` (and deleted once their call has closed);
// signals are received in its context, and awaiting operations stop when
// the owner is gone.
class CoreStreamRegistry {
  public:
    CoreStreamRegistry(QObject& owner, const Logger& logger);

    CoreStreamRegistry(const CoreStreamRegistry&) = delete;
    CoreStreamRegistry& operator=(const CoreStreamRegistry&) = delete;

    QCoro::Task<void> release(QString key);
    void hold(const QString& key, std::unique_ptr<CoreStream> opened);
    // Cancels every held stream whose key starts with `prefix`, each awaited.
    QCoro::Task<void> stopMatching(QString prefix);
    // Whether a stream runs under `key` (held, and its call not closed).
    bool isOpen(const QString& key) const;

  private:
    void onStreamError(const QString& key, CoreStream* stream, const GrpcError& error);

    QObject* owner_;
    const Logger& logger_;
    // Null while the stream under the key is being opened.
    std::map<QString, QPointer<CoreStream>> streams_;
};

}  // namespace velqor
