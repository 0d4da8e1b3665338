import QtQuick
import Velqor.App
import QtQuick.Controls
import QtQuick.Controls.Material

// A menu anchored to whatever its child draws. The child opens and closes it
// with toggle(). Entries come from `model` (AdaptiveMenuModel): an item with
// sub-items becomes a submenu (to any depth, an empty one included), an item
// without becomes a plain entry, disabled when it has no action; leading
// icons come from assets/icons.
Item {
    id: control

    property AdaptiveMenuModel model: null
    property bool rightToLeft: LayoutMirroring.enabled
    default property alias anchorContent: anchorHolder.data
    readonly property alias menu: rootMenu
    // The entry chosen, activated once the menu has closed: closing gives
    // the focus back to the window, which would take it from whatever the
    // entry opens (a page whose field takes the focus, a dialog).
    property int pendingEntry: -1

    implicitWidth: anchorHolder.childrenRect.width
    implicitHeight: anchorHolder.childrenRect.height

    function toggle() {
        if (rootMenu.opened) {
            rootMenu.close();
            return;
        }
        rebuild();
        // Under the anchor, lined up with its leading edge: the left edge,
        // or right to left the right one.
        rootMenu.popup(control, control.rightToLeft ? control.width - rootMenu.implicitWidth : 0,
                       control.height);
    }

    function rebuild() {
        clear(rootMenu);
        fill(rootMenu, model ? model.entries : []);
    }

    function clear(menu) {
        while (menu.count > 0) {
            const sub = menu.menuAt(0);
            if (sub) {
                clear(sub);
                menu.takeMenu(0);
                sub.destroy();
            } else {
                const item = menu.takeItem(0);
                if (item)
                    item.destroy();
            }
        }
    }

    // Entries are made with this item as their parent: a menu does not own
    // what it is given, and an entry without a parent would be taken by the
    // garbage collector while the menu still shows it.
    function fill(menu, entries) {
        for (const entry of entries) {
            if (entry.submenu) {
                const sub = subMenuComponent.createObject(control, {
                    "title": entry.title,
                    "rightToLeft": control.rightToLeft
                });
                fill(sub, entry.entries);
                menu.addMenu(sub);
                // A Menu has no icon of its own: the item that opens it carries it.
                const opener = menu.itemAt(menu.count - 1);
                if (entry.icon !== "" && opener)
                    opener.icon.source = iconSource(entry.icon);
            } else {
                const item = itemComponent.createObject(control, {
                    "text": entry.title,
                    "enabled": entry.enabled,
                    "entryId": entry.id
                });
                if (entry.icon !== "")
                    item.icon.source = iconSource(entry.icon);
                menu.addItem(item);
            }
        }
    }

    function iconSource(name) {
        return "qrc:/Velqor/App/assets/icons/" + name + ".svg";
    }

    Item {
        id: anchorHolder
        anchors.fill: parent
    }

    AdaptiveMenuPopup {
        id: rootMenu
        rightToLeft: control.rightToLeft
        onClosed: {
            const entry = control.pendingEntry;
            control.pendingEntry = -1;
            if (entry >= 0 && control.model)
                control.model.activate(entry);
        }
    }

    Component {
        id: subMenuComponent
        AdaptiveMenuPopup {}
    }

    Component {
        id: itemComponent
        MenuItem {
            property int entryId: -1
            onTriggered: control.pendingEntry = entryId
        }
    }
}
