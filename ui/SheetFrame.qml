import QtQuick
import QtQuick.Layouts
import Zemtrio

// The sheet over the main screen while one is presented: the library, the saved progressions, the saved loops or
// the settings, under a title bar with Done. Dismissing it (Done, Escape, or a click beside it) presents none.
Item {
    id: frame
    property string sheet: ""
    readonly property var titles: ({ library: "Library", saved: "Saved", loops: "Loops", settings: "Settings" })
    readonly property bool dark: sheet !== "settings"
    visible: sheet !== ""

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.3)
        MouseArea {
            anchors.fill: parent
            onClicked: Model.dismissSheet()
        }
    }
    Rectangle {
        objectName: "sheet"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: Math.min(parent.width, 640)
        height: parent.height - Math.min(40, parent.height * 0.05)
        radius: 12
        color: frame.dark ? ZemtrioTheme.ink : ZemtrioTheme.paper
        clip: true
        MouseArea { anchors.fill: parent }
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "sheetTitle"
                    Layout.fillWidth: true
                    text: frame.titles[frame.sheet] || ""
                    color: frame.dark ? ZemtrioTheme.paperInk : ZemtrioTheme.ink
                    font.pixelSize: 22
                    font.bold: true
                }
                Text {
                    objectName: "sheetDone"
                    text: "Done"
                    color: frame.dark ? ZemtrioTheme.tape : ZemtrioTheme.ink
                    font.pixelSize: 16
                    font.bold: true
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -10
                        onClicked: Model.dismissSheet()
                    }
                }
            }
            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: ({ library: library, saved: saved, loops: loops, settings: settings })[frame.sheet] || null
            }
        }
    }

    Component { id: library; LibraryView {} }
    Component { id: saved; SavedProgressionsView {} }
    Component { id: loops; SavedLoopsView {} }
    Component { id: settings; SettingsView {} }
}
