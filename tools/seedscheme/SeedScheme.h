#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velqor::seedscheme {

// One colour role of a Material 3 colour scheme, by its name.
struct Role {
    std::string name;
    std::uint32_t argb = 0;
};

// The colour roles that a Material 3 scheme generated from `seed` gives in
// light or dark brightness, in a fixed order: the core palette of the seed
// (primary: the seed's hue at chroma 48 or more; secondary: chroma 16;
// tertiary: hue + 60 at chroma 24; neutral: chroma 4; neutral variant:
// chroma 8; error: hue 25 at chroma 84), each role one tone of one palette.
std::vector<Role> lightScheme(std::uint32_t seed);
std::vector<Role> darkScheme(std::uint32_t seed);

}  // namespace velqor::seedscheme
