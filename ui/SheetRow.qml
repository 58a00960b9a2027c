import QtQuick
import QtQuick.Layouts
import Zemtrio

// One entry of a sheet's list on ink: its lines of text, a chevron, and the whole row to click.
Rectangle {
    id: row
    default property alias lines: column.data
    property bool chevron: true
    property real minimumHeight: 48
    signal clicked()

    implicitHeight: Math.max(minimumHeight, column.implicitHeight + 16)
    color: area.pressed ? ZemtrioTheme.inkRaised : "transparent"
    Accessible.role: Accessible.Button

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: chevronIcon.visible ? chevronIcon.left : parent.right
        anchors.leftMargin: 4
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
    }
    // At the trailing edge, one under the other on every row, however long the row's lines.
    SymbolIcon {
        id: chevronIcon
        objectName: "sheetChevron"
        visible: row.chevron
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        lineWidth: 2.4
        symbol: "chevron.right"
        color: ZemtrioTheme.paperInk
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: ZemtrioTheme.hairline
        color: ZemtrioTheme.withOpacity(ZemtrioTheme.paperSoft, 0.25)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: row.clicked()
    }
}
