pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Zemtrio

// The ukulele's four strings over 12 frets, scrolling sideways when narrow: dots for what is set, flashed, in the
// chord or in the key.
Item {
    id: view
    property real openWidth: 40
    readonly property real fretWidth: Math.max((width - openWidth) / 12, 46)
    readonly property real rowHeight: height * 0.25
    Accessible.role: Accessible.Grouping
    Accessible.name: "Ukulele fretboard"
    clip: true

    Flickable {
        anchors.fill: parent
        contentWidth: view.openWidth + 12 * view.fretWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        interactive: contentWidth > width
        boundsBehavior: Flickable.StopAtBounds

        Rectangle {
            width: parent.width
            height: parent.height
            color: ZemtrioTheme.inkRaised
        }
        Repeater {
            model: [5, 7, 12]
            delegate: Rectangle {
                required property int modelData
                x: view.openWidth + (modelData - 0.5) * view.fretWidth - 4.5
                y: view.height / 2 - 4.5
                width: 9
                height: 9
                radius: 4.5
                color: ZemtrioTheme.withOpacity(ZemtrioTheme.paperSoft, 0.16)
            }
        }
        Repeater {
            model: 12
            delegate: Rectangle {
                required property int index
                x: view.openWidth + (index + 1) * view.fretWidth - 1
                width: 2
                height: view.height
                color: ZemtrioTheme.fretWire
            }
        }
        Rectangle {
            x: view.openWidth - 2
            width: 4
            height: view.height
            color: ZemtrioTheme.withOpacity(ZemtrioTheme.paperSoft, 0.85)
        }
        Repeater {
            model: [1.0, 1.8, 2.6, 3.4]
            delegate: Rectangle {
                required property real modelData
                required property int index
                y: (index + 0.5) * view.rowHeight - modelData / 2
                width: view.openWidth + 12 * view.fretWidth
                height: modelData
                color: ZemtrioTheme.withOpacity(ZemtrioTheme.paperSoft, 0.5)
            }
        }
        Repeater {
            model: Model.fretCells
            delegate: Item {
                id: cell
                required property int stringIndex
                required property int fret
                required property string dot
                required property string name
                required property string degree
                required property string accessibleName
                required property string accessibleValue
                objectName: "fret_" + stringIndex + "_" + fret
                x: fret === 0 ? 0 : view.openWidth + (fret - 1) * view.fretWidth
                y: stringIndex * view.rowHeight
                width: fret === 0 ? view.openWidth : view.fretWidth
                height: view.rowHeight
                Accessible.role: Accessible.Button
                Accessible.name: accessibleName
                Accessible.description: accessibleValue
                Accessible.onPressAction: Model.tapFret(stringIndex, fret)

                Shape {
                    visible: cell.dot === "openString"
                    anchors.centerIn: parent
                    width: 25
                    height: 25
                    ShapePath {
                        strokeColor: ZemtrioTheme.paperSoft
                        strokeWidth: 1.5
                        fillColor: "transparent"
                        strokeStyle: ShapePath.DashLine
                        dashPattern: [2, 1.333]
                        PathAngleArc { centerX: 12.5; centerY: 12.5; radiusX: 11.75; radiusY: 11.75; startAngle: 0; sweepAngle: 360 }
                    }
                }
                Rectangle {
                    readonly property bool filled: cell.dot === "flash" || cell.dot === "selected" || cell.dot === "chordShape"
                    visible: cell.dot !== "" && cell.dot !== "openString"
                    anchors.centerIn: parent
                    width: cell.dot === "openString" ? 25 : cell.dot === "scale" ? 26
                           : cell.dot === "flash" ? 30 * 0.92 : 30
                    height: width
                    radius: width / 2
                    color: filled ? ZemtrioTheme.tape : "transparent"
                    border.width: filled ? 0 : 1.5
                    border.color: ZemtrioTheme.paperSoft
                    Column {
                        visible: parent.filled
                        anchors.centerIn: parent
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.name
                            color: ZemtrioTheme.ink
                            font.pixelSize: 10
                            font.bold: true
                        }
                        Text {
                            visible: cell.degree !== ""
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.degree
                            color: ZemtrioTheme.ink
                            font.pixelSize: 8
                            font.weight: Font.DemiBold
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: Model.tapFret(cell.stringIndex, cell.fret)
                }
            }
        }
    }

    Rectangle {
        visible: !Model.deck.ukuleleReady
        anchors.centerIn: parent
        width: loadingLabel.implicitWidth + 16
        height: loadingLabel.implicitHeight + 16
        radius: 7
        color: ZemtrioTheme.withOpacity(ZemtrioTheme.ink, 0.8)
        TechnicalLabel {
            id: loadingLabel
            anchors.centerIn: parent
            text: "LOADING UKULELE…"
            color: ZemtrioTheme.paperInk
        }
    }
}
