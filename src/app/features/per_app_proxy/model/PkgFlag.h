#pragma once

#include <QtGlobal>
#include <optional>

namespace velqor {

// Why an application stands in a per-application list, one bit each. A row's
// flags combine them; a row at 0 means nothing and is deleted.
enum class PkgFlag : qint64 {
    userSelection = 1,     // the user ticked it
    forceDeselection = 2,  // the user unticked what the automatic selection added
    autoSelection = 4,     // the automatic selection added it
};

// The bit value of a flag.
constexpr qint64 pkgFlagValue(PkgFlag flag) {
    return static_cast<qint64>(flag);
}

// `flags` with `flag` set. The two user marks exclude each other: setting one
// clears the other.
constexpr qint64 pkgFlagAdd(PkgFlag flag, qint64 flags) {
    switch (flag) {
        case PkgFlag::userSelection:
            return (flags & ~pkgFlagValue(PkgFlag::forceDeselection)) |
                   pkgFlagValue(PkgFlag::userSelection);
        case PkgFlag::forceDeselection:
            return (flags & ~pkgFlagValue(PkgFlag::userSelection)) |
                   pkgFlagValue(PkgFlag::forceDeselection);
        case PkgFlag::autoSelection:
            return flags | pkgFlagValue(PkgFlag::autoSelection);
    }
    return flags;
}

// `flags` without `flag`.
constexpr qint64 pkgFlagRemove(PkgFlag flag, qint64 flags) {
    return flags & ~pkgFlagValue(flag);
}

// Whether `flags` carry every bit of `flag`.
constexpr bool pkgFlagHas(PkgFlag flag, qint64 flags) {
    return (flags & pkgFlagValue(flag)) == pkgFlagValue(flag);
}

// The tick box of a row: unticked when force-deselected, else ticked when the
// user selected it, else undecided (none).
constexpr std::optional<bool> checkboxValue(qint64 flags) {
    if (pkgFlagHas(PkgFlag::forceDeselection, flags)) {
        return false;
    }
    if (pkgFlagHas(PkgFlag::userSelection, flags)) {
        return true;
    }
    return std::nullopt;
}

}  // namespace velqor
