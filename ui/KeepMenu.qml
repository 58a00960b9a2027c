pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemtrio

// What "Keep that" keeps, when the last phrase is not what was meant: the last 30 seconds, minute, 5 or 10 minutes.
Popup {
    id: menu
    padding: 8
    background: Rectangle {
        color: ZemtrioTheme.paper
        radius: 8
        border.width: ZemtrioTheme.hairline
        border.color: ZemtrioTheme.ink
    }
    contentItem: Column {
        spacing: 4
        TechnicalLabel { text: "Keep"; color: ZemtrioTheme.inkSoft }
        Repeater {
            model: Model.keepChoices
            delegate: InkButton {
                required property string modelData
                required property int index
                objectName: "keepChoice" + index
                width: 210
                height: 36
                text: modelData
                font.pixelSize: 14
                font.letterSpacing: 0
                onClicked: {
                    menu.close()
                    Model.keepThat(index)
                }
            }
        }
    }
}
