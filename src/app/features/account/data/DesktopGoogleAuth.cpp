/*
 * Signs in through the browser with a code and PKCE, then trades the code for an ID token.
 * signInGetIdToken refuses to start without a configured client and otherwise starts
 * runGoogleSignIn, which binds the listener, opens the sign-in page and waits for the callback.
 * The code goes to exchangeGoogleCode, whose HTTP answer idTokenOf checks and unpacks. The
 * verifier, the state and the redirect address are made once per attempt and must stay the same
 * from the first request to the exchange.
 */
#include "features/account/data/DesktopGoogleAuth.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <stdexcept>

#include "core/app_info/BuildAddresses.h"
#include "core/http_client/HttpTransfer.h"
#include "features/account/data/DesktopAuthException.h"
#include "features/account/data/LoopbackRedirectListener.h"
#include "features/account/data/RedirectSignIn.h"
#include "features/account/data/SignInEndpoints.h"
#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {

using GoogleSettings = DesktopGoogleAuth::Settings;
using GoogleLimits = DesktopGoogleAuth::Limits;

// Shared by transport failures and refused answers, so both read alike: status 400 with the reason
// "Bad Request" gives "Google token exchange failed: 400 Bad Request".
QString googleExchangeFailure(const QString& description) {
    return QStringLiteral("Google token exchange failed: ") + description;
}

// What went wrong with the exchange, for its failure text: the status and
// reason phrase, or the network layer's description; never a body.
QString googleTransportText(const HttpClientError& failure) {
    // Falls back to the name of the failure's kind when it carries no message.
    return failure.message().value_or(HttpClientError::kindName(failure.kind()));
}

QCoro::Task<QString> exchangeGoogleCode(GoogleSettings settings, QString code, QString redirectUri,
                                        QString verifier, TimerScheduler* scheduler,
                                        GoogleLimits limits) {
    // A manager of its own for one exchange: its connections and cookie jar go away with this
    // coroutine frame.
    QNetworkAccessManager manager;
    // Redirects are not followed, so the form with the secret, code and verifier is not sent on to
    // another address.
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager.setAutoDeleteReplies(false);
    QUrl url = settings.token;
    // `url` is a copy of the configured origin; setPath replaces whatever path it had.
    url.setPath(QStringLiteral("/token"));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Cookies are neither sent with this request nor stored from its answer.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));

    HttpTransfer::Exchange exchange;
    exchange.verb = QByteArrayLiteral("POST");
    // The verifier must be the one whose challenge went out with the sign-in page, and
    // redirect_uri must equal the one sent there, port included; Google refuses the code
    // otherwise.
    exchange.body = RedirectSignIn::formEncode({
        {QStringLiteral("client_id"), settings.clientId},
        {QStringLiteral("client_secret"), settings.clientSecret},
        {QStringLiteral("code"), code},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("redirect_uri"), redirectUri},
    });
    exchange.connectTimeout = limits.connect;
    exchange.receiveTimeout = limits.receive;
    exchange.totalTimeout = limits.total;
    exchange.maxBodyBytes = limits.maxBodyBytes;

    DesktopGoogleAuth::logger().info(QStringLiteral("exchanging the code at Google"));
    const auto outcome =
        co_await HttpTransfer::send(&manager, request, std::move(exchange), *scheduler, {});
    if (!outcome.result) {
        const auto& failure = outcome.result.error();
        // An oversized or unreadable answer is raised as a plain std::runtime_error, while other
        // failures become a DesktopAuthException. As the latter also derives from
        // std::runtime_error, a caller that tells them apart must catch it first.
        if (failure.kind() == HttpClientError::Kind::bodyTooLarge) {
            throw std::runtime_error(
                QStringLiteral("Google's token answer is larger than [%1] bytes")
                    .arg(limits.maxBodyBytes)
                    .toStdString());
        }
        if (failure.isMalformedData()) {
            throw std::runtime_error(
                QStringLiteral("Google's token answer cannot be read: %1")
                    .arg(failure.message().value_or(HttpClientError::kindName(failure.kind())))
                    .toStdString());
        }
        DesktopGoogleAuth::logger().warning(
            QStringLiteral("Google token exchange failed: %1").arg(failure.toString()));
        throw DesktopAuthException(googleExchangeFailure(googleTransportText(failure)));
    }
    // Having a result does not yet mean success: idTokenOf still checks the status.
    co_return DesktopGoogleAuth::idTokenOf(*outcome.result);
}

QCoro::Task<QString> runGoogleSignIn(GoogleSettings settings,
                                     std::shared_ptr<platform::UrlLauncher> launcher,
                                     TimerScheduler* scheduler, GoogleLimits limits) {
    // The verifier stays in this frame until the exchange; the browser gets only the challenge
    // derived from it.
    const QString verifier = RedirectSignIn::randomUrlSafe(RedirectSignIn::verifierLength);
    const QString challenge = RedirectSignIn::codeChallenge(verifier);
    const QString state = RedirectSignIn::randomUrlSafe(RedirectSignIn::stateLength);

    // Closed, with every open connection dropped, whichever way this ends.
    LoopbackRedirectListener listener(*scheduler);
    listener.bind();
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1").arg(listener.port());
    // The "openid" scope is what makes the token answer include an id_token, and "select_account"
    // makes Google show its account chooser even when the browser is already signed in.
    const QUrl address = RedirectSignIn::address(
        settings.accounts, QStringLiteral("/o/oauth2/v2/auth"),
        {
            {QStringLiteral("client_id"), settings.clientId},
            {QStringLiteral("redirect_uri"), redirectUri},
            {QStringLiteral("response_type"), QStringLiteral("code")},
            {QStringLiteral("scope"), QStringLiteral("openid email")},
            {QStringLiteral("code_challenge"), challenge},
            {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
            {QStringLiteral("state"), state},
            {QStringLiteral("prompt"), QStringLiteral("select_account")},
        });
    if (!launcher->launch(address)) {
        throw DesktopAuthException(QStringLiteral("Could not open the browser for sign-in."));
    }
    DesktopGoogleAuth::logger().info(QStringLiteral("waiting for Google sign-in in the browser"));
    const auto callback = co_await RedirectSignIn::awaitCallback(listener, state, *scheduler);
    if (!callback) {
        throw DesktopAuthException(QStringLiteral("Sign-in timed out. Please try again."));
    }
    // A callback without a readable "error" gives "Google sign-in failed: invalid response."; a
    // mismatched state gets no text of its own here.
    if (!callback->success) {
        const auto error = callback->parameter(QStringLiteral("error"));
        throw DesktopAuthException(QStringLiteral("Google sign-in failed: %1.")
                                       .arg(error ? RedirectSignIn::outsideText(*error)
                                                  : QStringLiteral("invalid response")));
    }
    // The listener stays open during the exchange. If the exchange throws, close() below is
    // skipped and the listener's destructor does the closing.
    QString idToken =
        co_await exchangeGoogleCode(settings, *callback->parameter(QStringLiteral("code")),
                                    redirectUri, verifier, scheduler, limits);
    listener.close();
    co_return idToken;
}

}  // namespace

DesktopGoogleAuth::Settings DesktopGoogleAuth::Settings::fromBuild() {
    // Filled by position: the two texts and the two addresses have the same types, so swapping
    // either pair would still compile.
    return Settings{BuildAddresses::googleDesktopClientId(),
                    BuildAddresses::googleDesktopClientSecret(), SignInEndpoints::googleAccounts(),
                    SignInEndpoints::googleToken()};
}

DesktopGoogleAuth::DesktopGoogleAuth(Settings settings,
                                     std::shared_ptr<platform::UrlLauncher> launcher,
                                     TimerScheduler& scheduler)
    : DesktopGoogleAuth(std::move(settings), std::move(launcher), scheduler, Limits{}) {}

DesktopGoogleAuth::DesktopGoogleAuth(Settings settings,
                                     std::shared_ptr<platform::UrlLauncher> launcher,
                                     TimerScheduler& scheduler, Limits limits)
    : settings_(std::move(settings)),
      launcher_(std::move(launcher)),
      scheduler_(&scheduler),
      limits_(limits) {}

bool DesktopGoogleAuth::isConfigured() const {
    // Looks at the client id alone, not at the secret, and matches "REPLACE" anywhere in it,
    // case-sensitively.
    return !settings_.clientId.contains(QStringLiteral("REPLACE"));
}

QString DesktopGoogleAuth::idTokenOf(const HttpResponse& response) {
    // The status comes first, so the body of a refused request is not parsed and does not reach
    // the message or the log.
    if (response.statusCode < 200 || response.statusCode > 299) {
        QString description = QString::number(response.statusCode);
        if (!response.reasonPhrase.isEmpty()) {
            description += QLatin1Char(' ') + QString::fromLatin1(response.reasonPhrase);
        }
        DesktopGoogleAuth::logger().warning(
            QStringLiteral("Google token exchange answered [%1]").arg(description));
        throw DesktopAuthException(googleExchangeFailure(description));
    }

    // A view, not a copy: it is valid only while `response` keeps its body.
    const std::string_view text(response.body.constData(), size_t(response.body.size()));
    const auto answer = platform::BoundedJson::parseOrdered(text);
    // The detail is the parser's error when parsing failed, or the type's name when valid JSON,
    // such as [1], is not an object.
    if (!answer || !answer->is_object()) {
        throw std::runtime_error(
            QStringLiteral("Google's token answer is not a JSON object: %1")
                .arg(answer ? platform::BoundedJson::typeName(*answer) : answer.error())
                .toStdString());
    }
    // A missing, null or empty id_token all count as no token returned. A value of another type,
    // such as 42, passes this test and is reported below as the wrong type. The is_string() check
    // must stand before get_ref, which needs a string.
    const auto idToken = answer->find("id_token");
    if (idToken == answer->end() || idToken->is_null() ||
        (idToken->is_string() && idToken->get_ref<const std::string&>().empty())) {
        throw DesktopAuthException(QStringLiteral("Google sign-in: no id_token returned."));
    }
    if (!idToken->is_string()) {
        throw std::runtime_error(
            QStringLiteral("Google's token answer has an id_token of type [%1], not text")
                .arg(platform::BoundedJson::typeName(*idToken))
                .toStdString());
    }
    return QString::fromStdString(idToken->get_ref<const std::string&>());
}

QCoro::Task<QString> DesktopGoogleAuth::signInGetIdToken() const {
    // Thrown inside the coroutine, so the caller gets it when awaiting the task; no port has been
    // bound and no browser opened by then.
    if (!isConfigured()) {
        throw DesktopAuthException(QStringLiteral(
            "Desktop Google sign-in isn't set up yet. Add a Google \"Desktop app\" OAuth client "
            "(GOOGLE_DESKTOP_CLIENT_ID / GOOGLE_DESKTOP_CLIENT_SECRET)."));
    }
    co_return co_await runGoogleSignIn(settings_, launcher_, scheduler_, limits_);
}

}  // namespace velqor
