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
                        onMenuRequested: stepMenu.popup()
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
                            MenuItem {
                                text: "Delete"
                                icon.color: ZemtrioTheme.record
                                onTriggered: Model.deleteStep(stepButton.stepID)
                            }
                        }
                    }
                }
            }
        }
    }
}
