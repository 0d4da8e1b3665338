#pragma once

#include <QRgb>

#include "core/theme/ColorScheme.h"

namespace velqor {

// The colour schemes generated from the application's seed colour. Debian
// has no platform accent colour to build from, so the seed's two schemes are
// generated once (tools/seedscheme: `velqor-seedscheme-gen 0xFF293CA0`) into
// this table; a test regenerates them and compares.
class SeedColorSchemes {
  public:
    static constexpr QRgb seedColor = 0xFF293CA0;

    static const ColorScheme& light();
    static const ColorScheme& dark();
};

}  // namespace velqor
