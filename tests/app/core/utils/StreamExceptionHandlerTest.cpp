#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/async/Stream.h"
#include "core/utils/StreamExceptionHandler.h"
#include "features/log/model/LogFailure.h"
#include "support/LogFailures.h"

namespace velqor {
namespace {

using velqor::testing::logUnexpected;

// What a listener of the handled stream saw: "1", "failure:<error text>",
// "error:<text>", "done".
struct Recorder {
    std::vector<QString> events;
    std::vector<Result<int, LogFailure>> results;

    Subscription listenTo(Stream<Result<int, LogFailure>>& stream) {
        return stream.listen(
            [this](const Result<int, LogFailure>& result) {
                results.push_back(result);
                if (result) {
                    events.push_back(QString::number(*result));
                } else {
                    const auto& failure =
                        std::get<LogUnexpectedFailure>(result.error().asVariant());
                    events.push_back(QStringLiteral("failure:") + failure.error->text);
                }
            },
            [this](const AnyError& e) { events.push_back(QStringLiteral("error:") + e.text); },
            [this] { events.push_back(QStringLiteral("done")); });
    }
};

TEST(StreamExceptionHandler, ValueErrorValueGiveSuccessFailureSuccessAndTheStreamStaysOpen) {
    auto source = Stream<int>::create();
    auto handled = StreamExceptionHandler::handleExceptions(source, logUnexpected);
    Recorder seen;
    auto subscription = seen.listenTo(*handled);

    source->add(1);
    AnyError error = AnyError::of(ErrorKind::grpc, QStringLiteral("stream broke"));
    error.stackTrace = QStringLiteral("#0 reader");
    source->addError(error);
    source->add(2);

    EXPECT_EQ(seen.events, (std::vector<QString>{"1", "failure:stream broke", "2"}));
    EXPECT_FALSE(handled->isClosed());
    EXPECT_EQ(seen.results[1],
              (Result<int, LogFailure>(tl::unexpected(LogFailure(LogUnexpectedFailure{
                  {.error = error, .stackTrace = QStringLiteral("#0 reader")}})))));

    source->close();
    EXPECT_EQ(seen.events.back(), QStringLiteral("done"));
    EXPECT_TRUE(handled->isClosed());
}

TEST(StreamExceptionHandler, AThrowingOnErrorBecomesAStreamError) {
    auto source = Stream<int>::create();
    auto handled = StreamExceptionHandler::handleExceptions(
        source, [](const AnyError&, const QString&) -> LogFailure {
            throw std::runtime_error("mapping failed");
        });
    Recorder seen;
    auto subscription = seen.listenTo(*handled);

    source->addError(AnyError::of(ErrorKind::other, QStringLiteral("first")));
    source->add(3);

    EXPECT_EQ(seen.events, (std::vector<QString>{"error:mapping failed", "3"}));
}

TEST(StreamExceptionHandler, HoldsTheSourceUntilTheHandledStreamGoes) {
    auto source = Stream<int>::create();
    std::weak_ptr<Stream<int>> weakSource = source;
    auto handled = StreamExceptionHandler::handleExceptions(std::move(source), logUnexpected);
    ASSERT_FALSE(weakSource.expired());
    EXPECT_EQ(weakSource.lock()->listenerCount(), 1);

    handled.reset();
    EXPECT_TRUE(weakSource.expired());
}

TEST(StreamExceptionHandler, AnEndedSourceEndsTheResultAtOnce) {
    auto source = Stream<int>::create();
    source->close();
    auto handled = StreamExceptionHandler::handleExceptions(source, logUnexpected);
    EXPECT_TRUE(handled->isClosed());
}

}  // namespace
}  // namespace velqor
