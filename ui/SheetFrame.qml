import QtQuick
import QtQuick.Layouts
import Zemtrio

// The sheet over the main screen while one is presented: the library, the saved progressions, the saved loops or
// the settings. Dismissing it (Done, Escape, or a click beside it) presents none.
Item {
    id: frame
    property string sheet: ""
    readonly property var titles: ({ library: "Library", saved: "Saved", loops: "Saved loops", settings: "Settings" })
    visible: sheet !== ""

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.3)
        MouseArea {
            anchors.fill: parent
            onClicked: Model.dismissSheet()
        }
    }
    Rectangle {
        objectName: "sheet"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: Math.min(parent.width, 640)
        height: parent.height - 40
        radius: 12
        color: ZemtrioTheme.paper
        MouseArea { anchors.fill: parent }
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: frame.titles[frame.sheet] || ""
                    color: ZemtrioTheme.ink
                    font.pixelSize: 20
                    font.bold: true
                }
                InkButton {
                    objectName: "sheetDone"
                    text: "Done"
                    font.pixelSize: 15
                    onClicked: Model.dismissSheet()
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
