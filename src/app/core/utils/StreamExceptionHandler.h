#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/async/Result.h"
#include "core/async/Stream.h"
#include "core/async/Subscription.h"
#include "core/error/AnyError.h"
#include "core/error/StackTrace.h"

namespace velqor {

// Turns a stream of values into a stream of success-or-failure results that
// stays open across errors.
//
//   StreamPtr<Result<LogList, LogFailure>> logs = StreamExceptionHandler::handleExceptions(
//       core->watchLogs(),
//       [](const AnyError& error, const QString& stackTrace) -> LogFailure {
//           return LogUnexpectedFailure{UnexpectedFailure::caught(error, stackTrace)};
//       });
//
// - each value of the source comes as a success result;
// - each error of the source comes as exactly one failure result,
//   `onError(error, stackTrace)`, in the error's place; later values keep
//   coming;
// - when `onError` itself throws, that error is passed on as a stream error;
// - the results end when the source ends.
// The result stream keeps the source and its listening alive for as long as
// it lives.
class StreamExceptionHandler {
  public:
    template <class T, class OnError>
    static auto handleExceptions(StreamPtr<T> source, OnError onError) {
        using F = std::decay_t<std::invoke_result_t<OnError&, const AnyError&, const QString&>>;
        using Item = Result<T, F>;

        auto results = Stream<Item>::create();
        std::weak_ptr<Stream<Item>> weak = results;
        auto listening = source->listen(
            [weak](const T& value) {
                if (auto out = weak.lock()) {
                    out->add(Item(value));
                }
            },
            [weak, onError = std::move(onError)](const AnyError& error) {
                auto out = weak.lock();
                if (!out) {
                    return;
                }
                std::optional<F> failure;
                std::optional<AnyError> thrown;
                try {
                    failure.emplace(onError(error, StackTrace::of(error)));
                } catch (...) {
                    thrown = AnyError::fromCurrentException();
                }
                if (failure) {
                    out->add(Item(tl::unexpect, std::move(*failure)));
                } else {
                    out->addError(*thrown);
                }
            },
            [weak] {
                if (auto out = weak.lock()) {
                    out->close();
                }
            });

        // Released with the result stream.
        auto keep = std::make_shared<std::pair<StreamPtr<T>, Subscription>>(std::move(source),
                                                                            std::move(listening));
        QObject::connect(results.get(), &QObject::destroyed, [keep] {});
        return results;
    }
};

}  // namespace velqor
