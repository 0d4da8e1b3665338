/*
 * Checks a reporting address step by step and builds the event endpoint from its parts. The first
 * check that fails ends parsing with a fixed reason. The endpoint is assembled in a fresh URL, so
 * the key from the user part stays out of it.
 */
#include "platform/reporting/ReportingAddress.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace velqor::platform {

namespace {
bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // Only a literal IP address parses here; another host name gives a null address and no name
    // lookup takes place.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
}  // namespace

tl::expected<ReportingAddress, QString> ReportingAddress::parse(const QString& text) {
    const auto invalid = [](const char* why) {
        return tl::unexpected(
            QStringLiteral("the reporting address is not valid: %1").arg(QLatin1String(why)));
    };
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return invalid("not an address with a host");
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") &&
        !(scheme == QLatin1String("http") && isLoopbackHost(url.host()))) {
        return invalid("the scheme is not https");
    }
    static const QRegularExpression keyPattern(QStringLiteral("^[0-9a-f]{32}$"));
    if (!keyPattern.match(url.userName()).hasMatch() || !url.password().isEmpty()) {
        return invalid("the user part is not a public key");
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    // Splits the path at its last slash: "/base/42/" was trimmed to "/base/42", so slash is 5, the
    // project is "42" and the endpoint path becomes "/base/api/42/store/". An empty path, or one
    // of slashes only, gives -1 and is refused below.
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    const QString project = path.mid(slash + 1);
    static const QRegularExpression projectPattern(QStringLiteral("^[0-9]+$"));
    if (slash < 0 || !projectPattern.match(project).hasMatch()) {
        return invalid("the path does not end in a project number");
    }
    if (url.hasQuery() || url.hasFragment()) {
        return invalid("the address has a query or a fragment");
    }
    ReportingAddress address;
    address.publicKey = url.userName();
    address.projectId = project;
    QUrl store;
    store.setScheme(scheme);
    store.setHost(url.host());
    // port() is -1 when the address names none, which leaves the new URL without a port too.
    store.setPort(url.port());
    store.setPath(path.left(slash) + QStringLiteral("/api/") + project + QStringLiteral("/store/"));
    address.storeUrl = store;
    return address;
}

}  // namespace velqor::platform
