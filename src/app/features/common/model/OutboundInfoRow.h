#pragma once

#include <QString>
#include <QUrl>

namespace velqor {

// One row of the outbound details: the label's string key (or a fixed text),
// the value text and, for the location, the map address its value opens.
struct OutboundInfoRow {
    QString labelKey;
    QString value;
    QUrl link;

    friend bool operator==(const OutboundInfoRow&, const OutboundInfoRow&) = default;
};

}  // namespace velqor
