#pragma once

#include <QString>
#include <QUrl>
#include <tl/expected.hpp>

namespace velqor::platform {

// A reporting address in the service's standard form,
// "<scheme>://<public key>@<host>[:<port>][/<prefix>]/<project>", split into
// the endpoint that receives events and the key that authorises them.
struct ReportingAddress {
    // "<scheme>://<host>[:<port>][/<prefix>]/api/<project>/store/"; no user
    // information.
    QUrl storeUrl;
    QString publicKey;
    QString projectId;

    // The scheme is https (http for loopback addresses, which tests use); the
    // key is 32 lower-case hexadecimal characters; the project a number. The
    // failure text never repeats the address.
    static tl::expected<ReportingAddress, QString> parse(const QString& text);
};

}  // namespace velqor::platform
