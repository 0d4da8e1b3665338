#pragma once

#include <QString>

namespace velqor {

// One release of an appcast feed, as far as the update prompt reads it.
struct AppcastItem {
    // The operating system the item is for ("linux", "macos", "windows");
    // empty when the item names none.
    QString os;
    // The release's version as the feed gives it.
    QString version;
    // The release's web page (the item's link); never downloaded or run.
    QString link;

    friend bool operator==(const AppcastItem&, const AppcastItem&) = default;
};

}  // namespace velqor
