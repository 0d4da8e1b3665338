#pragma once

#include <QString>

namespace velqor {

// A subscription link as it may appear in a log line, a text form or a
// failure text: only its scheme, host and port, followed by "/…" when it had
// a path, a query or a fragment. Such links often carry an access token in
// the path or query, and user information is a password, so neither is ever
// shown. "http://alice:pw@host:8080/sub/T?k=v" gives "http://host:8080/…".
// A text that is not an absolute link gives "…" (the empty text stays empty).
QString redactLink(const QString& link);

}  // namespace velqor
