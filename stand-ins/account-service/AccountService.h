#pragma once

#include <QDateTime>
#include <QUrl>
#include <functional>
#include <optional>

#include "AccountStore.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "ServiceHooks.h"
#include "SignInCodes.h"

namespace velqor::accountservice {

// The account service's calls, for local runs and tests: e-mail sign-in with
// a code shown on the console, the session, the notice and the
// subscription. The other sign-in calls answer 501; the Apple start page
// sends the browser straight back with "server_error".
//
// Nothing it logs carries a token, a code or an account id; the only secret
// it shows is the line with the sign-in code, which is how the code reaches
// the person signing in.
class AccountService {
  public:
    using Print = std::function<void(const QString& line)>;
    using Now = std::function<QDateTime()>;

    // `origin`: "http://<host>:<port>" as the app reaches this service.
    // `printCode` shows the code line; `log` takes one line per request.
    AccountService(AccountStore& store, SignInCodes& codes, ServiceHooks& hooks, QUrl origin,
                   Print printCode, Print log, Now now = &QDateTime::currentDateTimeUtc);

    HttpResponse handle(const HttpRequest& request);

    // Hands out these servers (share-link lines, and the link of a session
    // with "vless") instead of the sample ones on documentation addresses.
    void serveServers(QByteArray subscriptionBody, QString vlessLink);

    static constexpr auto emailOnly = "Only e-mail sign-in is available on the local service.";

  private:
    HttpResponse route(const HttpRequest& request, const ServiceHooks::Current& hooks);
    HttpResponse requestCode(const HttpRequest& request);
    HttpResponse verifyCode(const HttpRequest& request);
    HttpResponse startSession(const HttpRequest& request, const ServiceHooks::Current& hooks);
    HttpResponse notice(const HttpRequest& request, const ServiceHooks::Current& hooks);
    HttpResponse subscription(const QString& accountId);
    HttpResponse appleStart(const HttpRequest& request);

    // The e-mail of the request's bearer token; none without one.
    std::optional<QString> caller(const HttpRequest& request) const;
    void addRefreshToken(const HttpRequest& request, const ServiceHooks::Current& hooks,
                         HttpResponse& response);

    AccountStore& store_;
    SignInCodes& codes_;
    ServiceHooks& hooks_;
    QUrl origin_;
    Print printCode_;
    Print log_;
    Now now_;
    std::optional<QByteArray> subscriptionBody_;
    std::optional<QString> vlessLink_;
};

}  // namespace velqor::accountservice
