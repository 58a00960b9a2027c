import QtQuick
import QtQuick.Shapes

// A drawn icon, named after the system symbol it stands for, on a 24-point grid scaled to its size.
Item {
    id: icon
    property string symbol: ""
    property color color: ZemtrioTheme.ink
    property real lineWidth: 1.9

    readonly property var paths: ({
        "play.fill": "M7 4 L20 12 L7 20 Z",
        "stop.fill": "M6 6 H18 V18 H6 Z",
        "chevron.down": "M6 9 L12 15 L18 9",
        "clock.arrow.circlepath": "M4.5 12 A7.5 7.5 0 1 0 6.7 6.7 M3.5 3.5 V7.7 H7.7 M12 8 V12 L14.8 14",
        "chevron.right": "M9 6 L15 12 L9 18",
        "repeat": "M4 12 V10 Q4 7 7 7 H19 M16 4 L19 7 L16 10 M20 12 V14 Q20 17 17 17 H5 M8 20 L5 17 L8 14",
        "shuffle": "M3 7 H7 C12 7 12 17 17 17 H20 M17 14 L20 17 L17 20 M3 17 H7 C8.6 17 9.6 16 10.5 14.6 M13.5 9.4 C14.4 8 15.4 7 17 7 H20 M17 4 L20 7 L17 10",
        "books.vertical": "M4 4 H8 V20 H4 Z M9.5 4 H13.5 V20 H9.5 Z M15 5.2 L18.6 4.3 L22 19 L18.4 19.9 Z",
        "folder": "M3 7 Q3 5 5 5 H9.5 L11.5 7.5 H19 Q21 7.5 21 9.5 V17 Q21 19 19 19 H5 Q3 19 3 17 Z",
        "gearshape": "M18 12 A6 6 0 1 1 6 12 A6 6 0 1 1 18 12 Z M14.5 12 A2.5 2.5 0 1 1 9.5 12 A2.5 2.5 0 1 1 14.5 12 Z M12 2.5 V6 M12 18 V21.5 M2.5 12 H6 M18 12 H21.5 M5.3 5.3 L7.8 7.8 M16.2 16.2 L18.7 18.7 M5.3 18.7 L7.8 16.2 M16.2 7.8 L18.7 5.3",
        "slider.horizontal.3": "M3 6 H21 M3 12 H21 M3 18 H21 M10 6 A2 2 0 1 1 6 6 A2 2 0 1 1 10 6 Z M18 12 A2 2 0 1 1 14 12 A2 2 0 1 1 18 12 Z M12 18 A2 2 0 1 1 8 18 A2 2 0 1 1 12 18 Z",
        "trash": "M4 6.5 H20 M9.5 6.5 V4 H14.5 V6.5 M6 6.5 L7 20 H17 L18 6.5 M10 10 V16.5 M14 10 V16.5",
        "trash.fill": "M4 6.5 H20 M9.5 6.5 V4 H14.5 V6.5 M6 6.5 L7 20 H17 L18 6.5 Z",
        "waveform": "M3 11 V13 M6 8.5 V15.5 M9 5 V19 M12 8 V16 M15 3 V21 M18 7.5 V16.5 M21 10.5 V13.5",
        "hand.tap": "M9.5 12 V5 A1.5 1.5 0 0 1 12.5 5 V11 M12.5 10 A1.5 1.5 0 0 1 15.5 10 V11.5 M15.5 11 A1.5 1.5 0 0 1 18.5 11 V15 Q18.5 21 12.5 21 H11.5 Q9 21 7.5 19 L4.8 15.3 A1.5 1.5 0 0 1 7.2 13.5 L9.5 15.5",
        "pause.fill": "M6 4 H10 V20 H6 Z M14 4 H18 V20 H14 Z",
        "record.circle": "M21 12 A9 9 0 1 1 3 12 A9 9 0 1 1 21 12 Z M16 12 A4 4 0 1 1 8 12 A4 4 0 1 1 16 12 Z",
        "plus.circle": "M21 12 A9 9 0 1 1 3 12 A9 9 0 1 1 21 12 Z M12 7.5 V16.5 M7.5 12 H16.5",
        "metronome": "M9 3 H15 L19 21 H5 Z M12 16 L17 6 M7.5 16 H16.5",
        "line.3.horizontal": "M4 7 H20 M4 12 H20 M4 17 H20",
        "speaker.wave.2.fill": "M3 9 H7 L12 5 V19 L7 15 H3 Z M15.5 9 Q17.5 12 15.5 15 M18 6.5 Q22 12 18 17.5",
        "speaker.slash.fill": "M3 9 H7 L12 5 V19 L7 15 H3 Z M16 9 L21 15 M21 9 L16 15",
        "arrow.uturn.backward": "M9 14 L4 9 L9 4 M4 9 H15 A5 5 0 0 1 15 19 H11",
        "arrow.uturn.backward.circle": "M21 12 A9 9 0 1 1 3 12 A9 9 0 1 1 21 12 Z M10 13.5 L7 10.5 L10 7.5 M7 10.5 H14 A3 3 0 0 1 14 16.5 H11",
        "list.bullet.clipboard": "M6 4 H18 V21 H6 Z M9.5 2.5 H14.5 V5.5 H9.5 Z M9 10 H9.01 M12 10 H16 M9 14 H9.01 M12 14 H16 M9 18 H9.01 M12 18 H16",
        "grid": "M4 4 H20 V20 H4 Z M4 9.33 H20 M4 14.66 H20 M9.33 4 V20 M14.66 4 V20",
        "square.and.arrow.down": "M8 9 H5 V21 H19 V9 H16 M12 3 V15 M8 11 L12 15 L16 11",
        "square.and.arrow.up": "M8 9 H5 V21 H19 V9 H16 M12 15 V3 M8 7 L12 3 L16 7",
        "plus.square.on.square": "M8 8 H20 V20 H8 Z M4 16 V4 H16 M14 11 V17 M11 14 H17",
        "pianokeys": "M3 4 H21 V20 H3 Z M7.5 13 V20 M12 13 V20 M16.5 13 V20 M6 4 V13 H9 V4 M10.5 4 V13 H13.5 V4 M15 4 V13 H18 V4"
    })
    readonly property bool filled: symbol === "play.fill" || symbol === "stop.fill" || symbol === "trash.fill"
                                   || symbol === "pause.fill"

    implicitWidth: 18
    implicitHeight: 18
    Accessible.ignored: true

    Shape {
        width: 24
        height: 24
        scale: Math.min(icon.width, icon.height) / 24
        anchors.centerIn: parent
        ShapePath {
            strokeColor: icon.color
            strokeWidth: icon.filled ? 0.5 : icon.lineWidth
            fillColor: icon.filled ? icon.color : "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon.paths[icon.symbol] || "" }
        }
    }
}
