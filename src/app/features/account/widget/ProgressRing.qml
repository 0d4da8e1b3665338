import QtQuick
import QtQuick.Shapes

// A turning progress ring: three quarters of a circle, `strokeWidth` thick,
// in `color`; it turns while visible.
Item {
    id: ring
    property color color: "#1F1F1F"
    property real strokeWidth: 2
    implicitWidth: 20
    implicitHeight: 20

    Shape {
        id: shape
        anchors.fill: parent

        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: (ring.width - ring.strokeWidth) / 2
                radiusY: (ring.height - ring.strokeWidth) / 2
                startAngle: 0
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: ring.visible
        }
    }
}
