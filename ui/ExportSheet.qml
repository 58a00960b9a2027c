import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Zemtrio

// The share sheet of a desktop: the exported file is written; it can be saved elsewhere or shown in its folder.
// Closing it keeps nothing open and loses nothing (the loop stays saved).
Item {
    id: sheet
    readonly property string path: Model.frame.exportPath
    property string failure: ""
    visible: path !== ""
    onPathChanged: failure = ""

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.3)
        MouseArea { anchors.fill: parent; onClicked: Model.dismissExport() }
    }
    Rectangle {
        objectName: "exportSheet"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: Math.min(parent.width, 520)
        height: content.implicitHeight + 32
        radius: 12
        color: ZemtrioTheme.paper
        MouseArea { anchors.fill: parent }
        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            Text { text: "Export"; color: ZemtrioTheme.ink; font.pixelSize: 20; font.bold: true }
            Text {
                objectName: "exportFile"
                Layout.fillWidth: true
                text: Model.exportFileName
                elide: Text.ElideMiddle
                color: ZemtrioTheme.inkSoft
                font.pixelSize: 14
            }
            Text {
                visible: sheet.failure !== ""
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: sheet.failure
                color: ZemtrioTheme.record
                font.pixelSize: 12
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                InkButton { objectName: "saveAs"; Layout.fillWidth: true; text: "Save as…"; selected: true; font.pixelSize: 15; onClicked: saveDialog.open() }
                InkButton { objectName: "showInFolder"; Layout.fillWidth: true; text: "Show in folder"; font.pixelSize: 15; onClicked: Model.showExportInFolder() }
                InkButton { objectName: "exportDone"; Layout.fillWidth: true; text: "Done"; font.pixelSize: 15; onClicked: Model.dismissExport() }
            }
        }
    }

    FileDialog {
        id: saveDialog
        title: "Save as"
        fileMode: FileDialog.SaveFile
        acceptLabel: "Save"
        nameFilters: ["MIDI files (*.mid)"]
        selectedFile: Model.exportSuggestedLocation
        onAccepted: {
            sheet.failure = Model.saveExportAs(selectedFile)
            if (sheet.failure === "") Model.dismissExport()
        }
    }
}
