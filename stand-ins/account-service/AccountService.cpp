/*
 * Answers the HTTP calls of a local account service. Each request passes through handle(), which
 * takes one snapshot of the hooks, records the request, lets route() pick the answer, adds a
 * refresh token if one is due and logs the result. Sign-in runs from requestCode() to
 * verifyCode(), which trades a redeemed code for a bearer token; later calls turn that token back
 * into an e-mail through caller(). Accounts and tokens live in the store, and the hooks can
 * replace or alter the session answer.
 */
#include "AccountService.h"

#include <QHostAddress>
#include <QUrlQuery>

#include "EmailAddress.h"
#include "SampleContent.h"
#include "platform/json/BoundedJson.h"

namespace velqor::accountservice {

namespace {

// Shared by the routing, the link built in startSession() and the shortening in loggedPath(),
// which have to agree on it.
const QByteArray kSubscriptionPrefix = QByteArrayLiteral("/sub/");

// The JSON object of a request body; none when the body is not one.
std::optional<nlohmann::ordered_json> bodyObject(const HttpRequest& request) {
    auto parsed = platform::BoundedJson::parseOrdered(request.body.toStdString(), 16);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    return std::move(*parsed);
}

// Member `name` of `object` when it is a text.
std::optional<QString> textMember(const nlohmann::ordered_json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

HttpResponse notAJsonObject() {
    return HttpResponse::error(400, QStringLiteral("The request body must be a JSON object."));
}

HttpResponse unknownToken() {
    return HttpResponse::error(401,
                               QStringLiteral("Your session has ended. Please sign in again."));
}

// Where a browser may be sent back to: an http address on a loopback host.
bool isLoopbackRedirect(const QUrl& url) {
    // The port must be explicit: a localhost URL with port 5000 passes, one without a port fails
    // because port() then gives -1. User info and fragments are refused too.
    if (!url.isValid() || url.scheme() != QStringLiteral("http") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || url.port() <= 0 || url.hasFragment()) {
        return false;
    }
    // QHostAddress parses literal addresses and does not resolve names, so "localhost" needs its
    // own comparison. Another host name gives a null address, which is not loopback.
    return url.host() == QStringLiteral("localhost") || QHostAddress(url.host()).isLoopback();
}

// The path as the log shows it: an account id names a subscription, so it
// is left out.
QByteArray loggedPath(const QByteArray& path) {
    // "/sub/3f9c" is logged as "/sub/…".
    return path.startsWith(kSubscriptionPrefix) ? kSubscriptionPrefix + "…" : path;
}

}  // namespace

// The store, the codes and the hooks are kept by reference and must outlive this object.
AccountService::AccountService(AccountStore& store, SignInCodes& codes, ServiceHooks& hooks,
                               QUrl origin, Print printCode, Print log, Now now)
    : store_(store),
      codes_(codes),
      hooks_(hooks),
      origin_(std::move(origin)),
      printCode_(std::move(printCode)),
      log_(std::move(log)),
      now_(std::move(now)) {}

HttpResponse AccountService::handle(const HttpRequest& request) {
    // Read once, so that routing and the refresh token work from the same hook settings even if
    // those change during the request.
    const ServiceHooks::Current hooks = hooks_.read();
    ServiceHooks::record(hooks, request);
    HttpResponse response = route(request, hooks);
    // Runs after routing whatever the answer was, so error answers can carry a refresh token as
    // well.
    addRefreshToken(request, hooks, response);
    log_(QStringLiteral("%1 %2 -> %3")
             .arg(QString::fromLatin1(request.method), QString::fromUtf8(loggedPath(request.path)))
             .arg(response.status));
    return response;
}

HttpResponse AccountService::route(const HttpRequest& request, const ServiceHooks::Current& hooks) {
    // One row of the table below, which is used only to answer a known path called with the wrong
    // method.
    struct Route {
        const char* method;
        const char* path;
    };
    const QByteArray& path = request.path;
    const bool post = request.method == "POST";
    const bool get = request.method == "GET";
    if (path == "/auth/email/request" && post) {
        return requestCode(request);
    }
    if (path == "/auth/email/verify" && post) {
        return verifyCode(request);
    }
    if (path == "/session/start" && post) {
        return startSession(request, hooks);
    }
    if (path == "/notice" && get) {
        return notice(request, hooks);
    }
    if (path == "/auth/apple/start" && get) {
        return appleStart(request);
    }
    if (path == "/generate_204" && get) {
        // A connection test page on loopback, for runs without the internet.
        HttpResponse empty;
        empty.status = 204;
        return empty;
    }
    // These sign-in calls exist for the app but are answered with 501 and a fixed text, without
    // reading the body.
    if ((path == "/auth/social" || path == "/auth/microsoft/exchange" || path == "/auth/redeem") &&
        post) {
        return HttpResponse::error(501, QString::fromLatin1(emailOnly));
    }
    if (path.startsWith(kSubscriptionPrefix) && get) {
        return subscription(QString::fromUtf8(path.mid(kSubscriptionPrefix.size())));
    }
    // Control gets here only when no branch above took the request, so a path found in the table
    // means a wrong method: DELETE on "/notice" gives 405 with "Allow: GET". A new fixed route
    // belongs both above and here; missing here, its wrong methods would answer 404.
    static const Route known[] = {
        {"POST", "/auth/email/request"}, {"POST", "/auth/email/verify"},
        {"POST", "/session/start"},      {"GET", "/notice"},
        {"GET", "/auth/apple/start"},    {"GET", "/generate_204"},
        {"POST", "/auth/social"},        {"POST", "/auth/microsoft/exchange"},
        {"POST", "/auth/redeem"},
    };
    for (const auto& route : known) {
        if (path == route.path) {
            return HttpResponse::error(
                       405, QStringLiteral("Use %1 here.").arg(QLatin1String(route.method)))
                .withHeader("Allow", route.method);
        }
    }
    // Subscription paths end in an account id, so they cannot be matched as whole paths in the
    // table.
    if (path.startsWith(kSubscriptionPrefix)) {
        return HttpResponse::error(405, QStringLiteral("Use GET here.")).withHeader("Allow", "GET");
    }
    return HttpResponse::error(404, QStringLiteral("Not found."));
}

HttpResponse AccountService::requestCode(const HttpRequest& request) {
    const auto body = bodyObject(request);
    if (!body) {
        return notAJsonObject();
    }
    const auto email = textMember(*body, "email");
    if (!email || !EmailAddress::isValid(*email)) {
        return HttpResponse::error(400, QStringLiteral("Please enter a valid e-mail address."));
    }
    // The code leaves through printCode_ alone; the caller gets an empty JSON object.
    const QString code = codes_.issue(*email);
    printCode_(QStringLiteral("sign-in code for %1: %2").arg(*email, code));
    return HttpResponse::json(200, nlohmann::ordered_json::object());
}

HttpResponse AccountService::verifyCode(const HttpRequest& request) {
    const auto body = bodyObject(request);
    if (!body) {
        return notAJsonObject();
    }
    const auto email = textMember(*body, "email");
    const auto code = textMember(*body, "code");
    // The order matters: redeem() is reached only with both texts present and a well-formed
    // address. All these failures share one answer, so the caller cannot tell which check failed.
    if (!email || !code || !EmailAddress::isValid(*email) || !codes_.redeem(*email, *code)) {
        return HttpResponse::error(401, QStringLiteral("That code is wrong or has expired."));
    }
    const auto token = store_.issueToken(*email);
    if (!token) {
        log_(QStringLiteral("cannot keep the new token: %1").arg(token.error()));
        return HttpResponse::error(500, QStringLiteral("The service could not sign you in."));
    }
    // The plain token goes out in this answer; the store keeps just its digest and cannot produce
    // it again.
    return HttpResponse::json(200, nlohmann::ordered_json{{"token", token->toStdString()},
                                                          {"email", email->toStdString()}});
}

HttpResponse AccountService::startSession(const HttpRequest& request,
                                          const ServiceHooks::Current& hooks) {
    // Checked before the hooks, so even a prepared session answer needs a known token.
    const auto email = caller(request);
    if (!email) {
        return unknownToken();
    }
    // The hook's status and body are sent as they are, which allows error answers and bodies that
    // are not valid JSON.
    if (hooks.session) {
        HttpResponse response;
        response.status = hooks.session->status;
        response.withHeader("Content-Type", "application/json");
        response.body = hooks.session->body;
        return response;
    }
    nlohmann::ordered_json session;
    // The session carries one of two members: "vless" with a direct link, or "sub_url" pointing
    // back at this service.
    if (hooks.sessionVless) {
        session["vless"] = vlessLink_.value_or(SampleContent::vlessLink()).toStdString();
    } else {
        // Works on a copy, as setPath() would change origin_ for later requests. Account id 3f9c
        // gives the path "/sub/3f9c". The e-mail came from a stored token, so its account exists
        // and the empty fallback is not expected.
        QUrl subscription = origin_;
        subscription.setPath(QString::fromLatin1(kSubscriptionPrefix) +
                             store_.accountIdOf(*email).value_or(QString()));
        session["sub_url"] = subscription.toString(QUrl::FullyEncoded).toStdString();
    }
    // update() overwrites members of the same name, so the notice is set after it to let the
    // hook's text win.
    session.update(SampleContent::session());
    session["notice"] = hooks.notice;
    return HttpResponse::json(200, session);
}

HttpResponse AccountService::notice(const HttpRequest& request,
                                    const ServiceHooks::Current& hooks) {
    // Notices are for everyone: only a token that is sent must be known.
    if (!request.headerValues("Authorization").isEmpty() && !caller(request)) {
        return unknownToken();
    }
    return HttpResponse::json(200, nlohmann::ordered_json{{"notice", hooks.notice}});
}

// Until this is called, both values are unset and the sample content is used. An empty body given
// here counts as set and is served empty.
void AccountService::serveServers(QByteArray subscriptionBody, QString vlessLink) {
    subscriptionBody_ = std::move(subscriptionBody);
    vlessLink_ = std::move(vlessLink);
}

// The account id in the path selects the subscription; the Authorization header is not consulted.
HttpResponse AccountService::subscription(const QString& accountId) {
    if (accountId.isEmpty() || !store_.emailOfAccount(accountId)) {
        return HttpResponse::error(404, QStringLiteral("No such subscription."));
    }
    HttpResponse response;
    response.withHeader("Content-Type", "text/plain; charset=utf-8");
    // Built from now_(), so a caller that supplies its own clock controls the time these headers
    // are based on.
    response.headers.append(SampleContent::subscriptionHeaders(now_()));
    response.body = subscriptionBody_.value_or(SampleContent::subscriptionBody());
    return response;
}

HttpResponse AccountService::appleStart(const HttpRequest& request) {
    // The redirect arrives percent-encoded inside the query and is decoded before it is parsed.
    // Strict mode makes a malformed URL invalid, which ends in the 400 below.
    const QUrlQuery query(QString::fromLatin1(request.query));
    const QUrl redirect(query.queryItemValue(QStringLiteral("redirect"), QUrl::FullyDecoded),
                        QUrl::StrictMode);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // A missing "state" reads as an empty string, so missing and empty are refused alike.
    if (!isLoopbackRedirect(redirect) || state.isEmpty()) {
        return HttpResponse::error(
            400, QStringLiteral("The Apple start page needs an http loopback \"redirect\" and a "
                                "\"state\"."));
    }
    // There is no Apple sign-in here: the app hears at once that it failed.
    QUrl back = redirect;
    // Starts from the redirect's own query, so its parameters survive: "x=1" becomes
    // "x=1&error=server_error&state=abc".
    QUrlQuery answer(back);
    answer.addQueryItem(QStringLiteral("error"), QStringLiteral("server_error"));
    answer.addQueryItem(QStringLiteral("state"), state);
    back.setQuery(answer);
    HttpResponse response;
    response.status = 302;
    response.withHeader("Location", back.toEncoded());
    return response;
}

std::optional<QString> AccountService::caller(const HttpRequest& request) const {
    const QList<QByteArray> values = request.headerValues("Authorization");
    // Exactly one header is accepted, with the scheme spelt "Bearer " in this case. That prefix is
    // 7 characters long, which is where the token starts; blanks alone after it count as no token.
    if (values.size() != 1 || !values.first().startsWith("Bearer ")) {
        return std::nullopt;
    }
    const QString token = QString::fromLatin1(values.first().mid(7)).trimmed();
    if (token.isEmpty()) {
        return std::nullopt;
    }
    return store_.emailOfToken(token);
}

void AccountService::addRefreshToken(const HttpRequest& request, const ServiceHooks::Current& hooks,
                                     HttpResponse& response) {
    // Most of the work is skipped when the hooks have no token to give.
    const auto token = hooks_.takeRefreshToken(hooks);
    if (!token) {
        return;
    }
    // The new token is stored for the account of the token sent with the request, which this step
    // does not revoke by itself. If saving fails, that is logged and the answer still goes out
    // with the header.
    if (const auto email = caller(request)) {
        if (const auto added = store_.addToken(*email, *token); !added) {
            log_(QStringLiteral("cannot keep the refresh token: %1").arg(added.error()));
        }
    }
    response.withHeader("X-Refresh-Token", token->toUtf8());
}

}  // namespace velqor::accountservice
