import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The routed content of the window: the navigation shell with one page
// stack per branch inside MyAdaptiveLayout, the pages of the root navigator
// outside it (sign-in), an empty surface while the route table is loading
// or the location matches nothing, and the dialog host (the root
// navigator's element) over everything.
Item {
    id: shell
    // The router; by default the application's.
    property QtObject router: routerHolder.notifier
    readonly property string topLevel: router ? router.topLevel : "loading"
    // A new array whenever the configuration changes, so that every branch
    // starts afresh.
    readonly property var branchModel: router ? (router.configRevision, router.branches) : []

    HolderSubscription {
        id: routerHolder
        holder: "appRouterProvider"
    }
    HolderSubscription {
        id: navKeyHolder
        holder: "rootNavKeyProvider"
    }

    // Loading configuration and the error page: an empty surface.
    Rectangle {
        anchors.fill: parent
        color: Material.backgroundColor
    }

    MyAdaptiveLayout {
        id: frame
        objectName: "shellFrame"
        anchors.fill: parent
        visible: shell.topLevel === "shell"

        StackLayout {
            id: branches
            anchors.fill: parent
            currentIndex: shell.router ? shell.router.currentBranch : 0

            Repeater {
                model: shell.branchModel
                delegate: FocusScope {
                    id: scope
                    required property int index
                    required property string modelData
                    readonly property bool isCurrent: shell.router && shell.router.currentBranch === index
                    property bool visited: false

                    objectName: "branchScope:" + modelData
                    focus: isCurrent
                    Component.onCompleted: visited = isCurrent
                    onIsCurrentChanged: if (isCurrent) visited = true

                    // A branch is built when it is first shown.
                    Loader {
                        anchors.fill: parent
                        active: scope.visited
                        focus: true
                        sourceComponent: BranchNavigator {
                            router: shell.router
                            branchIndex: scope.index
                        }
                    }
                }
            }
        }
    }

    // Pages of the root navigator, outside the shell.
    Loader {
        id: rootPage
        anchors.fill: parent
        active: shell.topLevel === "root"
        sourceComponent: PageFrame {
            entry: shell.router ? shell.router.rootPage : ({})
        }
    }

    DialogHost {
        objectName: "dialogHost"
        anchors.fill: parent
        navKey: navKeyHolder.notifier
    }
}
