import QtQuick
import Velqor.App
import QtQuick.Controls
import QtQuick.Controls.Material

// The root view, from the outside in: window wrapper, shortcut wrapper, toast
// overlay, connection wrapper (keeps the connection and options re-apply
// holders alive), accent colour, routed application. Everything
// it shows comes from `rootView` (RootView) and `Theme` (ThemeController).
Item {
    id: app

    required property RootView rootView

    // Theme changes animate over Theme.transitionDuration (200 ms).
    property color pageBackground: Theme.pageBackground
    property color primaryColor: Theme.colors.primary
    property color foregroundColor: Theme.colors.onBackground
    Behavior on pageBackground {
        ColorAnimation {
            duration: Theme.transitionDuration
        }
    }
    Behavior on primaryColor {
        ColorAnimation {
            duration: Theme.transitionDuration
        }
    }
    Behavior on foregroundColor {
        ColorAnimation {
            duration: Theme.transitionDuration
        }
    }

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: primaryColor
    Material.accent: primaryColor
    Material.background: pageBackground
    Material.foreground: foregroundColor

    LayoutMirroring.enabled: rootView.rightToLeft
    LayoutMirroring.childrenInherit: true

    // The same look for everything in the window's overlay: dialogs, sheets,
    // the drawer, menus and tool tips.
    WindowLook {
        objectName: "windowLook"
        overlay: Overlay.overlay
        dark: Theme.dark
        primary: app.primaryColor
        accent: app.primaryColor
        background: app.pageBackground
        popupBackground: Theme.popupSurface
        toolTipBackground: Theme.colors.inverseSurface
        toolTipForeground: Theme.colors.onInverseSurface
        foreground: app.foregroundColor
        fontFamily: Theme.fontFamily
        rightToLeft: app.rootView.rightToLeft
    }

    onWidthChanged: rootView.measureWidth(width)
    Component.onCompleted: rootView.measureWidth(width)

    RootWrapper {
        objectName: "windowWrapper"
        anchors.fill: parent

        ShortcutWrapper {
            objectName: "shortcutWrapper"
            anchors.fill: parent

            ToastOverlay {
                objectName: "toastOverlay"
                anchors.fill: parent
                model: app.rootView.toasts
                rightToLeft: app.rootView.rightToLeft

                ConnectionWrapper {
                    objectName: "connectionWrapper"
                    anchors.fill: parent

                    // No platform accent colour on Linux: the seed colour's
                    // schemes apply.
                    RootWrapper {
                        objectName: "accentColorWrapper"
                        anchors.fill: parent

                        RoutedApp {
                            anchors.fill: parent
                            pageBackground: app.pageBackground
                        }
                    }
                }
            }
        }
    }
}
