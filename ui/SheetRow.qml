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

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            spacing: 3
        }
        Text {
            visible: row.chevron
            text: "›"
            color: ZemtrioTheme.paperInk
            font.pixelSize: 22
        }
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
