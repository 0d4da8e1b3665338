#pragma once

#include <QtGlobal>
#include <chrono>

namespace velqor {

// Bounds on what one subscription download or link-line expansion of the
// ProfileParser may take in.
struct ProfileParserLimits {
    // Body bytes of one download (main or link line), and of the expanded
    // body as a whole.
    qint64 maxBodyBytes = 16LL * 1024 * 1024;
    // One download, from its first request to its last byte, retries
    // included.
    std::chrono::milliseconds downloadTime{std::chrono::seconds(60)};
    // Link lines one expansion fetches; later link lines become empty.
    int maxLinkLines = 1000;
    // One expansion; when it passes, the expansion stops as after a cancel.
    std::chrono::milliseconds expansionTime{std::chrono::seconds(60)};
};

}  // namespace velqor
