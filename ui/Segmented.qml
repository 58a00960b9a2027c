pragma ComponentBehavior: Bound
import QtQuick
import Zemtrio

// A segmented picker: one segment per option, the chosen one in ink.
Rectangle {
    id: picker
    property var options: []
    property int current: 0
    signal chosen(int index)
    implicitHeight: 34
    radius: 7
    color: ZemtrioTheme.paperRaised
    border.width: ZemtrioTheme.hairline
    border.color: ZemtrioTheme.ink
    opacity: enabled ? 1 : 0.45
    clip: true
    Row {
        id: segments
        anchors.fill: parent
        anchors.margins: ZemtrioTheme.hairline
        Repeater {
            model: picker.options
            delegate: Rectangle {
                id: segment
                required property string modelData
                required property int index
                objectName: picker.objectName + "_" + modelData
                width: segments.width / Math.max(picker.options.length, 1)
                height: segments.height
                radius: 6
                color: index === picker.current ? ZemtrioTheme.ink : "transparent"
                Accessible.role: Accessible.Button
                Accessible.name: modelData
                Text {
                    anchors.centerIn: parent
                    text: segment.modelData
                    color: segment.index === picker.current ? ZemtrioTheme.paperInk : ZemtrioTheme.ink
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: picker.enabled
                    onClicked: picker.chosen(segment.index)
                }
            }
        }
    }
}
