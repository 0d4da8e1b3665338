#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

#include "core/async/TimerScheduler.h"
#include "core/logger/InfraLogger.h"
#include "features/account/data/LoopbackRedirectListener.h"

namespace velqor {

// What the three browser sign-ins share: the random texts, the PKCE
// challenge, form encoding, the result page, and the wait for the browser
// to come back to the loopback listener.
class RedirectSignIn : private InfraLogger<RedirectSignIn> {
  public:
    using InfraLogger::logger;
    using Fields = QList<QPair<QString, QString>>;

    // The unreserved characters of URIs, from which verifiers and states are drawn.
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    static constexpr int alphabetSize = 66;
    static constexpr int verifierLength = 64;
    static constexpr int stateLength = 24;
    // How long the browser has to come back.
    static constexpr std::chrono::seconds waitLimit{180};
    // The most characters of an error text from the browser put in a message.
    static constexpr int maxOutsideTextLength = 200;

    // The browser's request that ended the wait.
    struct Callback {
        // Each query parameter with its value; a parameter given more than
        // once reads as absent.
        QHash<QString, QString> parameters;
        QList<QString> repeated;
        bool stateMatched = false;
        // No "error", one "code", and the expected state.
        bool success = false;

        std::optional<QString> parameter(const QString& name) const;
        bool has(const QString& name) const {
            return parameters.contains(name) || repeated.contains(name);
        }
    };

    // `length` characters of `alphabet`, each from a uniform index drawn
    // from the system's cryptographically secure generator.
    static QString randomUrlSafe(int length);
    // base64url(SHA-256(verifier)) without padding (PKCE method S256).
    static QString codeChallenge(const QString& verifier);
    // "name=value&..." in the given order, form-encoded: unreserved
    // characters as they are, a space as "+", everything else %XX of UTF-8.
    static QByteArray formEncode(const Fields& fields);
    // `origin` with `path` and the form-encoded `fields` as its query.
    static QUrl address(const QUrl& origin, const QString& path, const Fields& fields);
    // The query parameters of a request target, decoded ("+" as a space);
    // none when the target has none.
    static QList<QPair<QString, QString>> queryOf(const QByteArray& target);
    // Text from the browser made fit for a message: control characters as
    // spaces, at most maxOutsideTextLength characters.
    static QString outsideText(const QString& text);

    // The static page a callback is answered with.
    static QByteArray resultPage(bool success);

    // Serves `listener` and gives the first callback (a GET with a "code" or
    // an "error") with the expected state once its result page was sent.
    // A callback with another state or none gets the failure page and the
    // wait goes on: when `limit` passes without the right one, the outcome
    // is a failed callback without parameters (what such a callback carries
    // came from anyone on this machine), and none when there was none. Other
    // requests get 404. Until the listener is closed, later callbacks still
    // get their page but change nothing (a browser that reloads sees a page
    // instead of a hanging tab). `scheduler` must outlive the wait.
    static QCoro::Task<std::optional<Callback>> awaitCallback(
        LoopbackRedirectListener& listener, QString expectedState, TimerScheduler& scheduler,
        std::chrono::milliseconds limit = waitLimit);
};

}  // namespace velqor
