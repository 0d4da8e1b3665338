// velqor-seedscheme: prints the light and dark Material 3 colour roles of a
// seed colour as C++ initialisers, for the checked-in table in
// src/app/core/theme/SeedColorSchemes.cpp.
//
//   velqor-seedscheme 0xFF293CA0
#include <cstdio>
#include <cstdlib>

#include "SeedScheme.h"

namespace {

void print(const char* title, const std::vector<velqor::seedscheme::Role>& roles) {
    std::printf("// %s\n", title);
    for (const auto& role : roles) {
        std::printf("    .%s = QColor::fromRgba(0x%08X),\n", role.name.c_str(), role.argb);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed as 0xAARRGGBB>\n", argv[0]);
        return 2;
    }
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 16));
    print("light", velqor::seedscheme::lightScheme(seed));
    print("dark", velqor::seedscheme::darkScheme(seed));
    return 0;
}
