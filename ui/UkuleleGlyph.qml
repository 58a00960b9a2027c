import QtQuick
import QtQuick.Shapes

// The ukulele, stroked: body, sound hole, neck and head on a 24-unit square centred in the item.
Item {
    id: glyph
    property color color: ZemtrioTheme.ink
    property real lineWidth: 1.75
    readonly property real side: Math.min(width, height)
    readonly property real unit: side / 24

    implicitWidth: 22
    implicitHeight: 22
    Accessible.ignored: true

    Shape {
        x: (glyph.width - glyph.side) / 2
        y: (glyph.height - glyph.side) / 2
        width: glyph.side
        height: glyph.side
        ShapePath {
            strokeColor: glyph.color
            strokeWidth: glyph.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            scale: Qt.size(glyph.unit, glyph.unit)
            PathAngleArc { centerX: 3.2 + 5.3; centerY: 9.6 + 5.9; radiusX: 5.3; radiusY: 5.9; startAngle: 0; sweepAngle: 360 }
            PathMove { x: 10; y: 15.5 }
            PathAngleArc { centerX: 8.5; centerY: 15.5; radiusX: 1.5; radiusY: 1.5; startAngle: 0; sweepAngle: 360 }
            PathMove { x: 12.4; y: 11.4 }
            PathLine { x: 18.7; y: 4.7 }
            PathMove { x: 17.3; y: 3.5 }
            PathLine { x: 20.8; y: 6.1 }
        }
    }
}
