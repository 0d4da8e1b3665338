#pragma once

#include <QString>

namespace velqor {

// A recognised subscription link: the profile name it proposes (empty when
// none) and the subscription address.
struct ParsedLink {
    QString name;
    QString url;

    friend bool operator==(const ParsedLink&, const ParsedLink&) = default;
};

}  // namespace velqor
