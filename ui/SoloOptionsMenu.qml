pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemtrio

// The solo's options: its difficulty and how many times it plays.
Popup {
    id: menu
    padding: 12
    background: Rectangle {
        color: ZemtrioTheme.paper
        radius: 8
        border.width: ZemtrioTheme.hairline
        border.color: ZemtrioTheme.ink
    }

    component Picker: Column {
        id: picker
        property string title: ""
        property var options: []
        property int current: 0
        signal picked(int index)
        spacing: 4
        TechnicalLabel { text: picker.title; color: ZemtrioTheme.inkSoft }
        Repeater {
            model: picker.options
            delegate: InkButton {
                required property string modelData
                required property int index
                objectName: "option_" + modelData
                width: 150
                height: 36
                text: modelData
                font.pixelSize: 14
                font.letterSpacing: 0
                selected: index === picker.current
                onClicked: picker.picked(index)
            }
        }
    }

    contentItem: RowLayout {
        spacing: 16
        Picker {
            Layout.alignment: Qt.AlignTop
            title: "Difficulty"
            options: Model.transport.difficulties
            current: Model.transport.difficulty
            onPicked: index => Model.setDifficulty(index)
        }
        Picker {
            Layout.alignment: Qt.AlignTop
            title: "Length"
            options: Model.transport.soloLengths
            current: Model.transport.soloLength
            onPicked: index => Model.setSoloLoop(index)
        }
    }
}
