/*
 * Matches free-form organisation text against a fixed keyword table by linear search and hands
 * back a copy of the matching row.
 */
#include "features/proxy/model/OrganisationBadge.h"

namespace velqor {

const std::vector<OrganisationBadge>& OrganisationBadge::table() {
    // Built on the first call and then shared, so the returned reference stays valid. Keywords
    // must be lower case, because only the searched text is lowered.
    static const std::vector<OrganisationBadge> rows{
        {QStringLiteral("cloudflare"), QColor(0xF3, 0x80, 0x20)},
        {QStringLiteral("hetzner"), QColor(0xD5, 0x0C, 0x2D)},
        {QStringLiteral("ovh"), QColor(0x12, 0x3F, 0x6D)},
        {QStringLiteral("azure"), QColor(0x00, 0x78, 0xD4)},
        {QStringLiteral("amazon"), QColor(0x23, 0x2F, 0x3E)},
        {QStringLiteral("oracle"), QColor(0xF8, 0x00, 0x00)},
        {QStringLiteral("fastly"), QColor(0xFF, 0x28, 0x2D)},
        {QStringLiteral("digitalocean"), QColor(0x00, 0x80, 0xFF)},
        {QStringLiteral("alibaba"), QColor(0xFF, 0x6A, 0x00)},
        {QStringLiteral("google"), QColor(0x42, 0x85, 0xF4)},
        {QStringLiteral("starlink"), QColor(Qt::black)},
    };
    return rows;
}

std::optional<OrganisationBadge> OrganisationBadge::find(const QString& organisation) {
    const QString lower = organisation.toLower();
    // Row order decides ties: a text naming both "google" and "amazon" gets the amazon badge,
    // whose row comes earlier.
    for (const auto& row : table()) {
        if (lower.contains(row.keyword)) {
            return row;
        }
    }
    return std::nullopt;
}

}  // namespace velqor
