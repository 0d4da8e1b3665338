/*
 * Builds the four connection states and turns them into three texts: a full form, a log form and a
 * button label. The stateless values are shared constants, while a disconnected status is built
 * anew because it may carry a failure. Each text comes from a visit with one lambda per state and
 * no catch-all, so adding a state to the variant stops the build until all three handle it.
 */
#include "features/connection/model/ConnectionStatus.h"

#include "core/localization/Translations.h"

namespace velqor {

namespace {
// Merges several lambdas into one callable, so that overload resolution picks the one matching the
// held state.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets the lambda types be deduced from the braces at the point of use.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;
}  // namespace

ConnectionStatus ConnectionStatus::disconnected(std::optional<ConnectionFailure> failure) {
    return ConnectionStatus(Disconnected{std::move(failure)});
}

// Returned by reference to a function-local static, built on first use and valid until the program
// ends; `connected` and `disconnecting` work the same way.
const ConnectionStatus& ConnectionStatus::connecting() {
    static const ConnectionStatus value(Connecting{});
    return value;
}

const ConnectionStatus& ConnectionStatus::connected() {
    static const ConnectionStatus value(Connected{});
    return value;
}

const ConnectionStatus& ConnectionStatus::disconnecting() {
    static const ConnectionStatus value(Disconnecting{});
    return value;
}

const std::optional<ConnectionFailure>& ConnectionStatus::connectionFailure() const {
    // The method returns a reference, so the empty answer for the other three states needs static
    // storage.
    static const std::optional<ConnectionFailure> none;
    if (const auto* disconnected = std::get_if<Disconnected>(&value_)) {
        return disconnected->connectionFailure;
    }
    return none;
}

// `qHash` mixes in this text, so equal statuses must keep giving equal text.
QString ConnectionStatus::toString() const {
    return std::visit(
        Overloaded{
            [](const Disconnected& status) {
                return QStringLiteral("ConnectionStatus.disconnected(connectionFailure: %1)")
                    .arg(status.connectionFailure
                             ? connectionFailureToString(*status.connectionFailure)
                             : QStringLiteral("null"));
            },
            [](const Connecting&) { return QStringLiteral("ConnectionStatus.connecting()"); },
            [](const Connected&) { return QStringLiteral("ConnectionStatus.connected()"); },
            [](const Disconnecting&) { return QStringLiteral("ConnectionStatus.disconnecting()"); },
        },
        value_);
}

// Unlike `toString`, the log form separates a normal stop from a failed one by its leading words,
// and leaves out the failure part when there is none.
QString ConnectionStatus::format() const {
    return std::visit(Overloaded{
                          [](const Disconnected& status) {
                              if (!status.connectionFailure) {
                                  return QStringLiteral("DISCONNECTED");
                              }
                              return QStringLiteral("CONNECTION FAILURE: ") +
                                     connectionFailureToString(*status.connectionFailure);
                          },
                          [](const Connecting&) { return QStringLiteral("CONNECTING"); },
                          [](const Connected&) { return QStringLiteral("CONNECTED"); },
                          [](const Disconnecting&) { return QStringLiteral("DISCONNECTING"); },
                      },
                      value_);
}

QString ConnectionStatus::present(const Translations& translations) const {
    const auto& texts = translations.connection();
    return std::visit(Overloaded{
                          [&](const Disconnected&) { return texts.tapToConnect(); },
                          [&](const Connecting&) { return texts.connecting(); },
                          [&](const Connected&) { return texts.connected(); },
                          [&](const Disconnecting&) { return texts.disconnecting(); },
                      },
                      value_);
}

}  // namespace velqor
