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
                readonly property bool filled: dot === "flash" || dot === "selected" || dot === "chordShape"
                // A dot holding the degree under the name grows by a quarter, as far as the cell allows.
                readonly property real diameter: Math.min((dot === "openString" ? 25 : dot === "scale" ? 26
                                                           : dot === "flash" ? 30 * 0.92 : 30) * (degree !== "" ? 1.25 : 1),
                                                          Math.min(width, height) - 4)
                objectName: "fret_" + stringIndex + "_" + fret
                x: fret === 0 ? 0 : view.openWidth + (fret - 1) * view.fretWidth
                y: stringIndex * view.rowHeight
                width: fret === 0 ? view.openWidth : view.fretWidth
                height: view.rowHeight
                Accessible.role: Accessible.Button
                Accessible.name: accessibleName
                Accessible.description: accessibleValue
                Accessible.onPressAction: Model.tapFret(stringIndex, fret)

                // Filled dots cast a soft shadow, black at 35 % where it is darkest.
                Repeater {
                    model: cell.filled ? [3, 1] : []
                    delegate: Rectangle {
                        required property real modelData
                        objectName: "fretDotShadow"
                        x: (cell.width - width) / 2
                        y: (cell.height - height) / 2 + 2
                        width: cell.diameter + modelData
                        height: width
                        radius: width / 2
                        color: Qt.rgba(0, 0, 0, 0.19)
                    }
                }
                Shape {
                    visible: cell.dot === "openString"
                    anchors.centerIn: parent
                    width: cell.diameter
                    height: cell.diameter
                    ShapePath {
                        strokeColor: ZemtrioTheme.paperSoft
                        strokeWidth: 1.5
                        fillColor: "transparent"
                        strokeStyle: ShapePath.DashLine
                        dashPattern: [2, 1.333]
                        PathAngleArc {
                            centerX: cell.diameter / 2
                            centerY: cell.diameter / 2
                            radiusX: cell.diameter / 2 - 0.75
                            radiusY: cell.diameter / 2 - 0.75
                            startAngle: 0
                            sweepAngle: 360
                        }
                    }
                }
                Rectangle {
                    objectName: "fretDot_" + cell.stringIndex + "_" + cell.fret
                    visible: cell.dot !== "" && cell.dot !== "openString"
                    anchors.centerIn: parent
                    width: cell.diameter
                    height: width
                    radius: width / 2
                    color: cell.filled ? ZemtrioTheme.tape : "transparent"
                    border.width: cell.filled ? 0 : 1.5
                    border.color: ZemtrioTheme.paperSoft
                }
                // Every dot names its note (without the octave in solo mode), and its degree when degrees are shown.
                Column {
                    visible: cell.dot !== ""
                    anchors.centerIn: parent
                    Text {
                        objectName: "fretName_" + cell.stringIndex + "_" + cell.fret
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: cell.name
                        color: cell.filled ? ZemtrioTheme.ink : ZemtrioTheme.paperInk
                        font.pixelSize: 11
                        font.bold: true
                    }
                    Text {
                        objectName: "fretDegree_" + cell.stringIndex + "_" + cell.fret
                        visible: cell.degree !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: cell.degree
                        color: cell.filled ? ZemtrioTheme.ink : ZemtrioTheme.paperInk
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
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
