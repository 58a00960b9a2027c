import QtQuick
import QtQuick.Layouts
import Zemtrio

// The one alert: titled "Zemtrio", the model's error message, and OK.
Item {
    id: alert
    visible: Model.frame.hasError

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.3)
        MouseArea { anchors.fill: parent }
    }
    Rectangle {
        objectName: "errorAlert"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 380)
        height: content.implicitHeight + 32
        radius: 12
        color: ZemtrioTheme.paper
        border.width: ZemtrioTheme.hairline
        border.color: ZemtrioTheme.ink
        Accessible.role: Accessible.AlertMessage
        Accessible.name: "Zemtrio"
        Accessible.description: Model.frame.errorMessage
        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Zemtrio"
                color: ZemtrioTheme.ink
                font.pixelSize: 17
                font.bold: true
            }
            Text {
                objectName: "errorMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Model.frame.errorMessage
                color: ZemtrioTheme.ink
                font.pixelSize: 14
            }
            InkButton {
                objectName: "errorOK"
                Layout.fillWidth: true
                text: "OK"
                onClicked: Model.dismissError()
            }
        }
    }
    Keys.onReturnPressed: Model.dismissError()
    Keys.onEscapePressed: Model.dismissError()
}
