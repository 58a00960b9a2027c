import QtQuick

// A button on paper: tape when selected, record when destructive, paperRaised otherwise; it dips while pressed.
Item {
    id: button
    property bool selected: false
    property bool destructive: false
    property alias text: label.text
    property alias font: label.font
    property string accessibleHint: ""
    signal clicked()
    // A long press or a right click: the button's context menu, where it has one.
    signal menuRequested()

    implicitWidth: Math.max(44, label.implicitWidth + 24)
    implicitHeight: Math.max(44, label.implicitHeight + 16)
    scale: area.pressed ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Accessible.description: accessibleHint
    Accessible.onPressAction: button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 8
        readonly property color fill: button.destructive ? ZemtrioTheme.record
                                      : button.selected ? ZemtrioTheme.tape : ZemtrioTheme.paperRaised
        color: ZemtrioTheme.withOpacity(fill, area.pressed ? (button.destructive || button.selected ? 0.82 : 0.65) : 1)
        border.width: ZemtrioTheme.hairline
        border.color: ZemtrioTheme.withOpacity(ZemtrioTheme.ink, 0.82)
    }
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 12)
        horizontalAlignment: Text.AlignHCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 10
        elide: Text.ElideRight
        color: button.selected ? ZemtrioTheme.paperInk : ZemtrioTheme.ink
        font.pixelSize: 17
        font.bold: true
        font.letterSpacing: 1
    }
    MouseArea {
        id: area
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => mouse.button === Qt.RightButton ? button.menuRequested() : button.clicked()
        onPressAndHold: button.menuRequested()
    }
}
