#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

#include "features/app_update/model/AppcastItem.h"

namespace velqor {

// Reads an appcast feed: an RSS channel whose items describe releases per
// operating system. Of each item it reads the link, the version (the
// enclosure's "version" or "shortVersionString" attribute, or the item's
// "version" / "shortVersionString" element; the short form wins) and the
// enclosure's "os" attribute, whatever their namespace prefix. Enclosure
// addresses are never read. Malformed XML ends the reading; what was read
// before stays.
class AppcastReader {
  public:
    static constexpr qsizetype kMaxBytes = 1024 * 1024;
    static constexpr int kMaxItems = 500;

    // The items in feed order; none for a feed larger than kMaxBytes.
    static std::vector<AppcastItem> read(const QByteArray& feed);
    // The first item for `os`.
    static std::optional<AppcastItem> itemFor(const std::vector<AppcastItem>& items,
                                              const QString& os);
};

}  // namespace velqor
