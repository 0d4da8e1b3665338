#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

namespace velqor {

// The badge of a hosting organisation: the first keyword of the table, in
// table order, that the lower-cased organisation text contains.
struct OrganisationBadge {
    QString keyword;
    QColor color;

    // cloudflare, hetzner, ovh, azure, amazon, oracle, fastly, digitalocean,
    // alibaba, google, starlink.
    static const std::vector<OrganisationBadge>& table();
    // None when no keyword matches.
    static std::optional<OrganisationBadge> find(const QString& organisation);

    friend bool operator==(const OrganisationBadge&, const OrganisationBadge&) = default;
};

}  // namespace velqor
