/*
 * Sends the account service's calls and turns the answers into typed results. Each public method
 * describes its call and passes it to a small coroutine for its result type, and all of these go
 * through one runner. The runner reads the stored token, sends the request, handles a rejected or
 * refreshed token and checks that a non-empty answer is a JSON object. The state lives in a shared
 * core that every running call holds, so a call can finish after the API object is gone. Failures
 * leave as exceptions: a format exception for unusable answers, otherwise mostly one with a text
 * for the user.
 */
#include "features/account/data/WorkerApi.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <nlohmann/json.hpp>

#include "core/http_client/HttpTransfer.h"
#include "features/account/data/AccountResponseFormatException.h"
#include "platform/json/BoundedJson.h"

namespace velqor {

using Json = nlohmann::ordered_json;
using platform::BoundedJson;

// Shared by the API object and its running calls. A coroutine takes its own shared pointer by
// value, so these members stay valid across each suspension.
struct WorkerApi::Core {
    std::shared_ptr<AccountTokenStore> tokens;
    QUrl base;
    Limits limits;
    // Not owned: it must outlive every call still running, also those that go on after the API
    // object is destroyed.
    TimerScheduler* scheduler;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::function<void()> onSessionExpired;
};

namespace {

using ApiCore = WorkerApi::Core;

// The longest service message passed on to the user.
constexpr int maxServiceMessageLength = 512;

// One call: what goes out and the text its failures fall back to.
struct ApiCall {
    QByteArray verb;
    // Starts with a slash, as it replaces the whole path of the base address.
    QString path;
    // The JSON body (members in the order the service documents); none:
    // no body at all.
    std::optional<Json> body;
    QString fallback;

    // Names the call in logs and format errors, for example "POST /auth/redeem". Body and token
    // are not part of it.
    QString route() const { return QStringLiteral("%1 %2").arg(QString::fromLatin1(verb), path); }
};

// A string is taken without its JSON quotes; any other value is shown as JSON text, so an object
// {"a":1} reads as {"a":1}.
QString serviceText(const Json& value) {
    return QString::fromStdString(value.is_string() ? value.get_ref<const std::string&>()
                                                    : value.dump());
}

QNetworkRequest makeApiRequest(const ApiCore& core, const QString& path,
                               const std::optional<QString>& token) {
    QUrl url = core.base;
    url.setPath(path);
    QNetworkRequest request(url);
    // A redirect comes back as an ordinary answer and is not followed, so the bearer token is not
    // carried to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Cookies are neither sent nor stored; the Authorization header alone carries the session.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (token) {
        request.setRawHeader(QByteArrayLiteral("Authorization"),
                             QByteArrayLiteral("Bearer ") + token->toUtf8());
    }
    return request;
}

// The one "X-Refresh-Token" of `response`; empty when absent, empty or sent
// more than once. The network layer joins repeated headers with ", " and a
// token never holds a comma, so a comma means the header came twice.
QByteArray refreshTokenHeader(const HttpResponse& response) {
    QByteArray found;
    int seen = 0;
    for (const auto& [name, value] : response.headers) {
        if (name.compare(QByteArrayLiteral("X-Refresh-Token"), Qt::CaseInsensitive) == 0) {
            found = value.trimmed();
            ++seen;
        }
    }
    // Two separate headers give a count of two, while a joined "a, b" gives a count of one with a
    // comma. Both are refused, since neither says which token is meant.
    if (seen != 1 || found.contains(',')) {
        return {};
    }
    return found;
}

// After a success: the service's replacement for the token the request
// carried. Never fails the call.
QCoro::Task<void> takeRefreshedToken(std::shared_ptr<ApiCore> core, std::optional<QString> sent,
                                     QByteArray header) {
    // The catch takes everything because the call itself succeeded: a store that throws costs only
    // the new token, not the answer the caller waits for.
    try {
        const auto saved =
            co_await core->tokens->replaceToken(std::move(sent), QString::fromUtf8(header));
        if (!saved) {
            WorkerApi::logger().warning(
                QStringLiteral("could not store the refreshed account token: %1")
                    .arg(saved.error()));
        } else if (*saved) {
            WorkerApi::logger().debug(QStringLiteral("account token refreshed"));
        }
    } catch (...) {
        WorkerApi::logger().warning(QStringLiteral("could not store the refreshed account token"),
                                    AnyError::fromCurrentException());
    }
}

// After a 401 to a request that carried `rejected`: signs out, unless the
// store holds another token by now. Never fails the call.
QCoro::Task<void> expireRejectedSession(std::shared_ptr<ApiCore> core, QString rejected) {
    try {
        const auto cleared = co_await core->tokens->clearIfToken(std::move(rejected));
        if (!cleared) {
            WorkerApi::logger().warning(
                QStringLiteral("could not clear the rejected account token: %1")
                    .arg(cleared.error()));
            co_return;
        }
        // False means that the token was not cleared, so the session must not be reported as
        // expired. A new sign-in during the request leads here.
        if (!*cleared) {
            co_return;
        }
        // Called only after the token was cleared, so the callback already finds the session gone
        // from the store. An exception from it is logged below and does not replace the 401 error.
        if (core->onSessionExpired) {
            core->onSessionExpired();
        }
    } catch (...) {
        WorkerApi::logger().warning(QStringLiteral("session expiry handling failed"),
                                    AnyError::fromCurrentException());
    }
}

// Logs the failure and returns the exception for the caller to throw. With "has no body" the text
// is "the answer to [POST /session/start] has no body".
AccountResponseFormatException answerFormatFailure(const ApiCall& call, const QString& what) {
    WorkerApi::logger().warning(QStringLiteral("[%1] %2").arg(call.route(), what));
    return AccountResponseFormatException(
        QStringLiteral("the answer to [%1] %2").arg(call.route(), what));
}

// Runs `call` with the three steps around it; the decoded answer object, or
// none for a success without a body.
QCoro::Task<std::optional<Json>> runApiCall(std::shared_ptr<ApiCore> core, ApiCall call) {
    // The token is kept for the whole call, because both the refresh and the expiry step compare
    // against the token that was really sent, not the one stored by then.
    const std::optional<QString> token = co_await core->tokens->readJwt();
    HttpTransfer::Exchange exchange;
    exchange.verb = call.verb;
    if (call.body) {
        exchange.body = QByteArray::fromStdString(call.body->dump());
    }
    exchange.connectTimeout = core->limits.connect;
    exchange.receiveTimeout = core->limits.receive;
    exchange.totalTimeout = core->limits.total;
    exchange.maxBodyBytes = core->limits.maxBodyBytes;

    WorkerApi::logger().debug(QStringLiteral("[%1]").arg(call.route()));
    auto outcome =
        co_await HttpTransfer::send(core->manager.get(), makeApiRequest(*core, call.path, token),
                                    std::move(exchange), *core->scheduler, {});
    // No usable response arrived. An answer that is too large or malformed is a format failure;
    // the rest, such as a lost connection, gives the fallback text without a status.
    if (!outcome.result) {
        const auto& failure = outcome.result.error();
        if (failure.kind() == HttpClientError::Kind::bodyTooLarge) {
            throw answerFormatFailure(
                call, QStringLiteral("is larger than [%1] bytes").arg(core->limits.maxBodyBytes));
        }
        if (failure.isMalformedData()) {
            throw answerFormatFailure(call, QStringLiteral("cannot be read (%1)")
                                                .arg(HttpClientError::kindName(failure.kind())));
        }
        WorkerApi::logger().warning(
            QStringLiteral("[%1] failed: %2").arg(call.route(), failure.toString()));
        throw WorkerApiException(call.fallback, std::nullopt);
    }

    const HttpResponse& response = *outcome.result;
    const int status = response.statusCode;
    // Redirects end here as well: a 302 is not followed and fails with status 302.
    if (status < 200 || status > 299) {
        WorkerApi::logger().warning(
            QStringLiteral("[%1] answered with status [%2]").arg(call.route()).arg(status));
        // On a sign-in route a 401 refuses the credentials just entered and says nothing about the
        // stored session. Without a sent token there is nothing to clear.
        if (status == 401 && token && !WorkerApi::isSignInRoute(call.path)) {
            // Awaited before the throw, so the expiry handling is over when the caller sees the
            // error.
            co_await expireRejectedSession(core, *token);
        }
        throw WorkerApi::wrap(status, response.body, call.fallback);
    }

    // Done before the body is looked at, so a new token is kept even when the answer then turns
    // out to be unreadable.
    if (const auto header = refreshTokenHeader(response); !header.isEmpty()) {
        co_await takeRefreshedToken(core, token, header);
    }
    if (response.body.isEmpty()) {
        co_return std::nullopt;
    }
    const std::string_view text(response.body.constData(), size_t(response.body.size()));
    // Measured on the raw text before parsing, so that an answer nested too deeply is turned away
    // before a tree is built from it.
    if (BoundedJson::nestingDepth(text) > BoundedJson::kMaxDepth) {
        throw answerFormatFailure(
            call, QStringLiteral("is nested deeper than [%1] levels").arg(BoundedJson::kMaxDepth));
    }
    auto decoded = BoundedJson::parseOrdered(text);
    // Broken JSON, or valid JSON such as an array, gives the user the fallback text with no
    // status; the log line has the detail.
    if (!decoded || !decoded->is_object()) {
        WorkerApi::logger().warning(
            QStringLiteral("[%1] answer is not a JSON object: [%2]")
                .arg(call.route(), decoded ? BoundedJson::typeName(*decoded) : decoded.error()));
        throw WorkerApiException(call.fallback, std::nullopt);
    }
    co_return std::move(*decoded);
}

// For calls that need an answer: the runner accepts an empty success, and this turns it into a
// format failure.
Json requireAnswerBody(const ApiCall& call, std::optional<Json> answer) {
    if (!answer) {
        throw answerFormatFailure(call, QStringLiteral("has no body"));
    }
    return std::move(*answer);
}

QCoro::Task<SignInResult> signInCall(std::shared_ptr<ApiCore> core, ApiCall call) {
    // The call is copied into the runner because its route is still needed below if the answer
    // cannot be read.
    const Json answer = requireAnswerBody(call, co_await runApiCall(core, call));
    auto read = SignInResult::fromAnswer(answer);
    if (!read) {
        throw answerFormatFailure(call, read.error());
    }
    co_return std::move(*read);
}

// Nothing of the answer is read: a success without a body (204) is a sent code.
QCoro::Task<void> codeRequestCall(std::shared_ptr<ApiCore> core, ApiCall call) {
    // The runner's checks still apply: a non-empty answer that is not a JSON object fails this
    // call too.
    co_await runApiCall(core, call);
}

QCoro::Task<SessionState> sessionCall(std::shared_ptr<ApiCore> core, ApiCall call) {
    const Json answer = requireAnswerBody(call, co_await runApiCall(core, call));
    auto read = SessionState::fromJson(answer);
    if (!read) {
        throw answerFormatFailure(call, QStringLiteral("is not a session: %1").arg(read.error()));
    }
    co_return std::move(*read);
}

QCoro::Task<std::optional<AppNotice>> noticeCall(std::shared_ptr<ApiCore> core, ApiCall call) {
    const auto answer = co_await runApiCall(core, call);
    if (!answer) {
        co_return std::nullopt;
    }
    const auto member = answer->find("notice");
    // An empty answer, a missing member and an explicit null all mean "no notice"; a member of
    // another type is an error, so {"notice":"hi"} throws.
    if (member == answer->end() || member->is_null()) {
        co_return std::nullopt;
    }
    if (!member->is_object()) {
        throw answerFormatFailure(call, QStringLiteral("has a [notice] of type [%1], not an object")
                                            .arg(BoundedJson::typeName(*member)));
    }
    auto read = AppNotice::fromJson(*member);
    if (!read) {
        throw answerFormatFailure(call,
                                  QStringLiteral("has an unreadable notice: %1").arg(read.error()));
    }
    co_return std::move(*read);
}

// Members keep the order of the list because the JSON type is the ordered one. Values are written
// as UTF-8 strings.
Json jsonMembers(std::initializer_list<std::pair<const char*, QString>> list) {
    Json object = Json::object();
    for (const auto& [key, value] : list) {
        object[key] = value.toStdString();
    }
    return object;
}

// Passing none as the body sends no body at all, which differs from sending an empty object.
ApiCall postCall(QString path, std::optional<Json> body, QString fallback) {
    return ApiCall{QByteArrayLiteral("POST"), std::move(path), std::move(body),
                   std::move(fallback)};
}

QString signInFailedText() {
    return QStringLiteral("Sign-in failed");
}

}  // namespace

WorkerApi::WorkerApi(std::shared_ptr<AccountTokenStore> tokenStore, QUrl baseAddress, Limits limits,
                     TimerScheduler& scheduler)
    : core_(std::make_shared<Core>(Core{std::move(tokenStore),
                                        std::move(baseAddress),
                                        limits,
                                        &scheduler,
                                        std::make_unique<QNetworkAccessManager>(),
                                        {}})) {
    // Calls go straight to the service, whatever proxy the system or the application has set.
    core_->manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    core_->manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // The manager leaves finished replies alone, so a reply is not deleted while its result is
    // still being read.
    core_->manager->setAutoDeleteReplies(false);
}

WorkerApi::WorkerApi(std::shared_ptr<AccountTokenStore> tokenStore, QUrl baseAddress)
    : WorkerApi(std::move(tokenStore), std::move(baseAddress), Limits{}) {}

// Gives up only this object's share of the core. A running call keeps its own share, and with it
// the network manager and the token store.
WorkerApi::~WorkerApi() = default;

const QUrl& WorkerApi::baseAddress() const {
    return core_->base;
}

const std::shared_ptr<AccountTokenStore>& WorkerApi::tokenStore() const {
    return core_->tokens;
}

// The callback is looked up at the moment a session expires, so a new one also applies to calls
// already running. An empty function turns the report off.
void WorkerApi::setOnSessionExpired(std::function<void()> callback) {
    core_->onSessionExpired = std::move(callback);
}

// The token here comes from the sign-in provider and travels in the body. A stored account token,
// if there is one, still goes into the Authorization header.
QCoro::Task<SignInResult> WorkerApi::authSocial(QString provider, QString token) {
    return signInCall(core_, postCall(QStringLiteral("/auth/social"),
                                      jsonMembers({{"provider", provider}, {"token", token}}),
                                      signInFailedText()));
}

// Code, verifier and redirect address must come from the same browser attempt: the verifier has to
// match the challenge sent with it, and the address has to be repeated as it was.
QCoro::Task<SignInResult> WorkerApi::authMicrosoftExchange(QString code, QString codeVerifier,
                                                           QString redirectUri) {
    return signInCall(core_, postCall(QStringLiteral("/auth/microsoft/exchange"),
                                      jsonMembers({{"code", code},
                                                   {"code_verifier", codeVerifier},
                                                   {"redirect_uri", redirectUri}}),
                                      signInFailedText()));
}

QCoro::Task<void> WorkerApi::requestEmailOtp(QString email) {
    return codeRequestCall(
        core_, postCall(QStringLiteral("/auth/email/request"), jsonMembers({{"email", email}}),
                        QStringLiteral("Could not send the code")));
}

QCoro::Task<SignInResult> WorkerApi::verifyEmailOtp(QString email, QString code) {
    return signInCall(
        core_, postCall(QStringLiteral("/auth/email/verify"),
                        jsonMembers({{"email", email}, {"code", code}}), signInFailedText()));
}

QCoro::Task<SignInResult> WorkerApi::authRedeem(QString code) {
    return signInCall(core_, postCall(QStringLiteral("/auth/redeem"), jsonMembers({{"code", code}}),
                                      signInFailedText()));
}

// The call has no parameters: the session is identified by the bearer token alone, so a 401 here
// clears the stored token.
QCoro::Task<SessionState> WorkerApi::startSession() {
    return sessionCall(core_, postCall(QStringLiteral("/session/start"), std::nullopt,
                                       QStringLiteral("Could not start session")));
}

QCoro::Task<std::optional<AppNotice>> WorkerApi::getNotice() {
    return noticeCall(core_, ApiCall{QByteArrayLiteral("GET"), QStringLiteral("/notice"),
                                     std::nullopt, QStringLiteral("Could not check for notices")});
}

bool WorkerApi::isSignInRoute(const QString& path) {
    for (const auto* prefix :
         {"/auth/social", "/auth/microsoft", "/auth/email", "/auth/redeem", "/auth/apple"}) {
        // Prefixes cover the routes below them: "/auth/email" matches both "/auth/email/request"
        // and "/auth/email/verify". "/session/start" and "/notice" match none, so a 401 there can
        // end the session.
        if (path.startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    return false;
}

// Prefers the service's own message to the fallback. A body that is empty, not JSON or not an
// object gives the fallback, and the status is passed on in both cases.
WorkerApiException WorkerApi::wrap(std::optional<int> status, const QByteArray& body,
                                   const QString& fallback) {
    if (!body.isEmpty()) {
        const auto decoded =
            BoundedJson::parseOrdered(std::string_view(body.constData(), size_t(body.size())));
        if (decoded && decoded->is_object()) {
            // "error" is tried before "message", and a null counts as missing:
            // {"error":null,"message":"Code expired"} gives "Code expired".
            for (const char* key : {"error", "message"}) {
                const auto it = decoded->find(key);
                if (it != decoded->end() && !it->is_null()) {
                    return WorkerApiException(
                        BoundedJson::quoteShort(serviceText(*it), maxServiceMessageLength), status);
                }
            }
        }
    }
    return WorkerApiException(fallback, status);
}

}  // namespace velqor
