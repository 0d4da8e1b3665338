#pragma once

#include <QByteArray>

namespace velqor {

// Random passwords from the system's cryptographic source.
struct RandomPassword {
    // `length` characters, each drawn uniformly from the 62 ASCII letters and
    // digits (a-z, A-Z, 0-9), joined without separator.
    static QByteArray generate(int length);
};

}  // namespace velqor
