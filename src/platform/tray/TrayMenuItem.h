#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace velqor::platform {

// One entry of the tray icon's context menu.
// Every member has a default ({} at the least): a designated initializer may
// leave any of them out (g++ warns of one left out that has none).
struct TrayMenuItem {
    enum class Type { normal, submenu, separator, checkbox };

    // Unique within one menu.
    QString id{};
    // What the application knows the item by; none for a submenu or a separator.
    std::optional<QString> key{};
    Type type = Type::normal;
    QString label{};
    // An image file (or resource path) shown beside the label; empty for none.
    QString iconPath{};
    // The selection mark of a checkbox item.
    bool checked = false;
    bool disabled = false;
    std::vector<TrayMenuItem> submenu{};

    friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};

}  // namespace velqor::platform
