import QtQuick
import QtQuick.Controls.Material

// The page stack of one shell branch. It follows the router: a reset
// rebuilds the stack without animation, a push slides the page in from the
// trailing side (mirrored right to left) or fades it in, 150 ms, and a pop
// plays the reverse in 100 ms.
StackView {
    id: nav
    property QtObject router
    property int branchIndex: -1
    // The kind of the page moving now: "slide", "fade" or "".
    property string kind: ""

    function reset() {
        clear(StackView.Immediate)
        if (!router)
            return
        const pages = router.branchStack(branchIndex)
        for (let i = 0; i < pages.length; ++i)
            push(pageFrame, {entry: pages[i]}, StackView.Immediate)
    }

    Component {
        id: pageFrame
        PageFrame {}
    }

    Component.onCompleted: reset()

    Connections {
        target: nav.router
        function onBranchReset(branch) {
            if (branch === nav.branchIndex)
                nav.reset()
        }
        function onPagePushed(branch, page) {
            if (branch !== nav.branchIndex)
                return
            nav.kind = page.transition || ""
            nav.push(pageFrame, {entry: page}, nav.kind === "" ? StackView.Immediate : StackView.PushTransition)
        }
        function onPagePopped(branch) {
            if (branch !== nav.branchIndex || nav.depth < 2)
                return
            nav.kind = nav.currentItem ? nav.currentItem.transition : ""
            nav.pop(nav.kind === "" ? StackView.Immediate : StackView.PopTransition)
        }
    }

    pushEnter: Transition {
        NumberAnimation {
            property: "x"
            from: nav.kind === "slide" ? (nav.mirrored ? -nav.width : nav.width) : 0
            to: 0
            duration: nav.kind === "slide" ? 150 : 0
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            property: "opacity"
            from: nav.kind === "fade" ? 0 : 1
            to: 1
            duration: nav.kind === "fade" ? 150 : 0
        }
    }
    // The covered page stays where it is (and keeps its state).
    pushExit: Transition {
        PauseAnimation { duration: 150 }
    }
    popEnter: Transition {
        PauseAnimation { duration: 100 }
    }
    popExit: Transition {
        NumberAnimation {
            property: "x"
            from: 0
            to: nav.kind === "slide" ? (nav.mirrored ? -nav.width : nav.width) : 0
            duration: nav.kind === "slide" ? 100 : 0
            easing.type: Easing.InCubic
        }
        NumberAnimation {
            property: "opacity"
            from: 1
            to: nav.kind === "fade" ? 0 : 1
            duration: nav.kind === "fade" ? 100 : 0
        }
    }
    replaceEnter: Transition {}
    replaceExit: Transition {}
}
