import QtQuick

// A button on the dark deck: tape when selected, inkRaised otherwise; drawn fainter while pressed. Its content is
// a text, or any items given as children.
Item {
    id: button
    property bool selected: false
    property string text: ""
    property string accessibleName: text
    property string accessibleHint: ""
    // A text as wide as the widest the label will say: the button keeps its width, so that a changing label moves
    // none of its neighbours.
    property string widestText: ""
    default property alias content: holder.data
    readonly property color foreground: selected ? ZemtrioTheme.ink : ZemtrioTheme.paperInk
    signal clicked()

    implicitWidth: Math.max(44, (label.visible ? Math.max(label.implicitWidth, widest.implicitWidth)
                                               : holder.childrenRect.width) + 24)
    implicitHeight: 44
    opacity: area.pressed ? 0.75 : (enabled ? 1 : 0.45)
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.description: accessibleHint
    Accessible.onPressAction: if (enabled) button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 7
        color: button.selected ? ZemtrioTheme.tape : ZemtrioTheme.inkRaised
        border.width: ZemtrioTheme.hairline
        border.color: ZemtrioTheme.withOpacity(ZemtrioTheme.paperSoft, 0.35)
    }
    Text {
        id: label
        visible: button.text !== ""
        anchors.centerIn: parent
        text: button.text
        color: button.foreground
        font.family: ZemtrioTheme.monospace
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Text {
        id: widest
        visible: false
        text: button.widestText
        font: label.font
    }
    Item {
        id: holder
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
