pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zemtrio

// Every shortcut and the keys that play the piano, from the same table the shortcuts come from.
Item {
    id: help
    signal closeRequested()

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.35)
        MouseArea {
            anchors.fill: parent
            onClicked: help.closeRequested()
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 560)
        height: Math.min(parent.height - 32, list.implicitHeight + 32)
        radius: 10
        color: ZemtrioTheme.paper
        border.width: ZemtrioTheme.hairline
        border.color: ZemtrioTheme.ink
        clip: true
        Flickable {
            anchors.fill: parent
            anchors.margins: 16
            contentHeight: list.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ColumnLayout {
                id: list
                width: parent.width
                spacing: 6
                TechnicalLabel { text: "Keyboard shortcuts"; font.pixelSize: 14 }
                TechnicalLabel { text: "Octave " + Model.keyboardOctave + " under the bottom row"; color: ZemtrioTheme.inkSoft }
                Repeater {
                    model: Model.shortcuts
                    delegate: RowLayout {
                        id: line
                        required property string keys
                        required property string title
                        Layout.fillWidth: true
                        spacing: 12
                        Text {
                            Layout.preferredWidth: Math.min(200, list.width * 0.4)
                            text: line.keys
                            color: ZemtrioTheme.ink
                            font.family: ZemtrioTheme.monospace
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            Layout.fillWidth: true
                            text: line.title
                            color: ZemtrioTheme.ink
                            font.pixelSize: 13
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
        }
    }
}
