pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zemtrio

// IDENTIFY or PROGRESSION: the current mode is ink, the other paper.
Rectangle {
    id: selector
    implicitHeight: 42
    radius: 7
    color: ZemtrioTheme.paperRaised
    border.width: ZemtrioTheme.hairline
    border.color: ZemtrioTheme.ink
    clip: true
    Accessible.role: Accessible.Grouping
    Accessible.name: "Learn mode"

    RowLayout {
        anchors.fill: parent
        anchors.margins: ZemtrioTheme.hairline
        spacing: 0
        Repeater {
            model: [{ mode: "identify", title: "IDENTIFY" }, { mode: "progression", title: "PROGRESSION" }]
            delegate: Rectangle {
                id: choice
                required property var modelData
                readonly property bool current: Model.readout.learnMode === modelData.mode
                objectName: "learnMode_" + modelData.mode
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 6
                color: current ? ZemtrioTheme.ink : "transparent"
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.checkable: true
                Accessible.checked: current
                TechnicalLabel {
                    anchors.centerIn: parent
                    text: choice.modelData.title
                    color: choice.current ? ZemtrioTheme.paperInk : ZemtrioTheme.ink
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: Model.selectLearnMode(choice.modelData.mode)
                }
            }
        }
    }
}
