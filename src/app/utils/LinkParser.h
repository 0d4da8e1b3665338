#pragma once

#include <QString>
#include <optional>

#include "utils/ParsedLink.h"

namespace velqor {

// Recognises subscription links: a plain http, https or ftp address, or a
// deep link of one of the proxy-client schemes ("v2ray", "v2rayn",
// "v2rayng", "clash", "clashmeta", "sing-box") carrying the subscription
// address in its `url` query parameter and an optional `name`. Every
// operation is total: text that does not parse gives none (or "").
class LinkParser {
  public:
    // `simple(link)` when it recognises the link, else `deep(link)`.
    static std::optional<ParsedLink> parse(const QString& link);

    // A plain address accepted by `isUrl`: its normalised, fully encoded text
    // and its `name` query parameter ("" when absent).
    static std::optional<ParsedLink> simple(const QString& link);

    // A deep link "<scheme>://...?url=...&name=..." of one of the six schemes.
    // The `url` parameter must be present; its value is not validated.
    static std::optional<ParsedLink> deep(const QString& link);

    // The address to share a profile with: `url`'s scheme, host, port, path
    // and query (never its user information) with `name` as the fragment; ""
    // when `url` does not parse.
    static QString generateSubShareLink(const QString& url, const QString& name);
};

}  // namespace velqor
