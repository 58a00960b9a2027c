import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemtrio

// The current progression saved under a name, and the saved ones: a click loads one, a swipe deletes it.
Flickable {
    id: view
    contentHeight: content.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 14

        ColumnLayout {
            visible: Model.sheet.hasProgression || false
            Layout.fillWidth: true
            TechnicalLabel { text: "Current progression"; color: ZemtrioTheme.paperSoft }
            RowLayout {
                Layout.fillWidth: true
                Layout.minimumHeight: 46
                TextField {
                    id: name
                    objectName: "progressionName"
                    Layout.fillWidth: true
                    placeholderText: "Name"
                    color: ZemtrioTheme.paperInk
                    placeholderTextColor: ZemtrioTheme.paperSoft
                    background: Rectangle { color: ZemtrioTheme.inkRaised; radius: 6 }
                    onAccepted: save.clicked()
                }
                InkButton {
                    id: save
                    objectName: "saveProgression"
                    text: "Save"
                    selected: true
                    font.pixelSize: 15
                    onClicked: {
                        Model.saveProgression(name.text)
                        name.text = ""
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            TechnicalLabel { text: "Saved"; color: ZemtrioTheme.paperSoft; Layout.bottomMargin: 4 }
            Text {
                visible: (Model.sheet.progressions || []).length === 0
                text: "No saved progressions yet."
                color: ZemtrioTheme.paperSoft
                font.pixelSize: 15
            }
            Repeater {
                model: Model.sheet.progressions || []
                delegate: SwipeToDeleteRow {
                    required property var modelData
                    required property int index
                    objectName: "savedProgression" + index
                    Layout.fillWidth: true
                    implicitHeight: entry.implicitHeight
                    name: modelData.name
                    onDeleteRequested: Model.deleteSavedProgression(index)
                    SheetRow {
                        id: entry
                        width: parent.width
                        color: ZemtrioTheme.ink
                        Accessible.name: modelData.name
                        onClicked: Model.loadProgression(index)
                        Text { text: modelData.name; color: ZemtrioTheme.paperInk; font.pixelSize: 16; font.weight: Font.DemiBold }
                        Text {
                            text: modelData.steps
                            color: ZemtrioTheme.paperInk
                            font.family: ZemtrioTheme.monospace
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
