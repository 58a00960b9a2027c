pragma ComponentBehavior: Bound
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
            visible: Model.strip.hasProgression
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
                        Model.saveCurrentProgression(name.text)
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
                visible: Model.savedProgressions.count === 0
                text: "No saved progressions yet."
                color: ZemtrioTheme.paperSoft
                font.pixelSize: 15
            }
            Repeater {
                model: Model.savedProgressions
                delegate: SwipeToDeleteRow {
                    id: saved
                    required name
                    required property string steps
                    required property int index
                    objectName: "savedProgression" + index
                    Layout.fillWidth: true
                    implicitHeight: entry.implicitHeight
                    onDeleteRequested: Model.deleteSavedProgression(index)
                    SheetRow {
                        id: entry
                        width: parent.width
                        color: ZemtrioTheme.ink
                        Accessible.name: saved.name
                        onClicked: Model.loadProgression(saved.index)
                        Text { text: saved.name; color: ZemtrioTheme.paperInk; font.pixelSize: 16; font.weight: Font.DemiBold }
                        Text {
                            text: saved.steps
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
