import QtQuick
import Velqor.App
import QtQuick.Controls
import QtQuick.Controls.Material

// A text that animates when it changes: over 250 ms the new text fades in,
// widens from 88 % to its full width and slides down into place from 20 % of
// its height above; the old text leaves the reverse way. Setting the same
// text again does not animate.
Item {
    id: root

    property string text
    property font font
    property color color: Material.foreground

    implicitWidth: Math.max(current.implicitWidth, previous.implicitWidth)
    implicitHeight: Math.max(current.implicitHeight, previous.implicitHeight)

    property bool animating: enter.running || leave.running
    // The first text shows at once; only later ones animate.
    property bool shown: false

    Component.onCompleted: shown = true
    onTextChanged: {
        if (!shown || current.text === root.text)
            return;
        previous.text = current.text;
        current.text = root.text;
        leave.restart();
        enter.restart();
    }

    Label {
        id: current
        objectName: "animatedTextCurrent"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        color: root.color
        transform: Scale {
            id: currentScale
            origin.x: current.width / 2
            xScale: 1
        }
    }

    Label {
        id: previous
        objectName: "animatedTextPrevious"
        anchors.horizontalCenter: parent.horizontalCenter
        textFormat: Text.PlainText
        font: root.font
        color: root.color
        opacity: 0
        transform: Scale {
            id: previousScale
            origin.x: previous.width / 2
            xScale: 1
        }
    }

    ParallelAnimation {
        id: enter
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 250 }
        NumberAnimation { target: currentScale; property: "xScale"; from: 0.88; to: 1; duration: 250 }
        NumberAnimation { target: current; property: "y"; from: -0.2 * current.height; to: 0; duration: 250 }
    }

    ParallelAnimation {
        id: leave
        NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: 250 }
        NumberAnimation { target: previousScale; property: "xScale"; from: 1; to: 0.88; duration: 250 }
        NumberAnimation { target: previous; property: "y"; from: 0; to: -0.2 * previous.height; duration: 250 }
    }
}
