pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemtrio

// The steps of the progression as buttons: a tap rewinds to a step, a long press offers to delete it, and a swipe
// left reveals the action that clears the whole progression.
SwipeToDeleteRow {
    id: strip
    actionWidth: 74
    name: "progression"
    implicitHeight: 62
    onDeleteRequested: Model.clearProgression()

    Rectangle {
        anchors.fill: parent
        color: ZemtrioTheme.paper
        Flickable {
            anchors.fill: parent
            contentWidth: steps.width
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            interactive: contentWidth > width
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: steps
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Repeater {
                    model: Model.steps
                    delegate: InkButton {
                        id: stepButton
                        required property string stepID
                        required property string name
                        required property string roman
                        required property bool playing
                        required property int index
                        objectName: "step" + index
                        width: Math.max(62, stepLabel.implicitWidth + 20)
                        height: 52
                        selected: playing
                        Accessible.name: name
                        onClicked: Model.rewind(stepID)
                        onMenuRequested: stepMenu.popup(0, stepButton.height + 4)
                        Column {
                            id: stepLabel
                            anchors.centerIn: parent
                            spacing: 2
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: stepButton.name
                                color: stepButton.selected ? ZemtrioTheme.paperInk : ZemtrioTheme.ink
                                font.pixelSize: 18
                                font.bold: true
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: stepButton.roman
                                color: stepButton.selected ? ZemtrioTheme.paperInk : ZemtrioTheme.ink
                                font.family: ZemtrioTheme.monospace
                                font.pixelSize: 10
                                font.weight: Font.DemiBold
                            }
                        }
                        Menu {
                            id: stepMenu
                            background: Rectangle {
                                implicitWidth: 180
                                radius: 8
                                color: ZemtrioTheme.paper
                                border.width: ZemtrioTheme.hairline
                                border.color: ZemtrioTheme.withOpacity(ZemtrioTheme.ink, 0.82)
                            }
                            // Destructive: in record's red, with the trash.
                            MenuItem {
                                id: deleteItem
                                objectName: "deleteStep"
                                text: "Delete"
                                onTriggered: Model.deleteStep(stepButton.stepID)
                                contentItem: Row {
                                    spacing: 10
                                    SymbolIcon {
                                        objectName: "deleteStepIcon"
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 18
                                        height: 18
                                        symbol: "trash"
                                        color: ZemtrioTheme.record
                                    }
                                    Text {
                                        objectName: "deleteStepText"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: deleteItem.text
                                        color: ZemtrioTheme.record
                                        font.pixelSize: 15
                                        font.weight: Font.DemiBold
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
