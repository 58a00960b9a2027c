pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Zemtrio

// The window: paper and its grain, the top bar over the workspace, and over them the sheet, the alert and the
// help. The computer keyboard plays the on-screen piano; the shortcuts reach the same actions as the buttons.
Window {
    id: window
    // The first size fits the screen's free area (a laptop's 800 points high less its panel and this title bar).
    width: Math.min(1180, Screen.desktopAvailableWidth)
    height: Math.min(820, Screen.desktopAvailableHeight - 40)
    minimumWidth: 360
    minimumHeight: 520
    visible: true
    title: "Zemtrio"
    color: ZemtrioTheme.paper

    property bool helpShown: false

    // Minimised: everything that sounds stops (a window merely left for another one keeps playing).
    onVisibilityChanged: visibility => { if (visibility === Window.Minimized) Model.sceneBecameInactive() }
    Component.onCompleted: ZemtrioTheme.hairline = 1 / Screen.devicePixelRatio
    // Keys let go while another window has the keyboard are never heard here: the notes they hold end now.
    onActiveChanged: { if (!active) Model.releaseComputerNotes() }

    FocusScope {
        id: root
        objectName: "root"
        anchors.fill: parent
        focus: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Escape) {
                event.accepted = window.helpShown || Model.frame.presentedSheet !== ""
                window.helpShown = false
                Model.dismissSheet()
                return
            }
            if (event.text === "?") {
                window.helpShown = !window.helpShown
                event.accepted = true
                return
            }
            event.accepted = Model.pressComputerKey(event.key, event.modifiers, event.isAutoRepeat)
        }
        Keys.onReleased: event => { event.accepted = Model.releaseComputerKey(event.key, event.isAutoRepeat) }

        PaperGrain {
            objectName: "paperGrain"
            anchors.fill: parent
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            AppTopBar {
                Layout.fillWidth: true
            }
            // Where the sound goes and which keyboard is heard; without an audio server the app still runs, and says
            // so in red.
            RowLayout {
                objectName: "statusLine"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 12
                TechnicalLabel {
                    objectName: Model.frame.soundIsSimulated ? "routeWarning" : "statusRoute"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: Model.frame.audioServer === "" ? Model.frame.routeDescription
                                                         : Model.frame.audioServer + " \u2192 " + Model.frame.routeDescription
                    color: Model.frame.soundIsSimulated ? ZemtrioTheme.record : ZemtrioTheme.inkSoft
                    Accessible.name: "Sound: " + text
                }
                TechnicalLabel {
                    objectName: "statusKeyboard"
                    Layout.maximumWidth: parent.width / 2
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    text: Model.frame.keyboardName
                    color: ZemtrioTheme.inkSoft
                    Accessible.name: "Keyboard: " + text
                }
            }
            LearnView {
                visible: Model.frame.workspace === "learn"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            LooperView {
                visible: Model.frame.workspace === "looper"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }

        // The model's short word on what an action did (the style Ctrl+T chose, the progression a loop was saved as).
        Rectangle {
            objectName: "notice"
            visible: Model.frame.notice !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            y: 84
            width: noticeText.implicitWidth + 28
            height: noticeText.implicitHeight + 16
            radius: height / 2
            color: ZemtrioTheme.ink
            Accessible.role: Accessible.AlertMessage
            Accessible.name: Model.frame.notice
            Text {
                id: noticeText
                objectName: "noticeText"
                anchors.centerIn: parent
                text: Model.frame.notice
                color: ZemtrioTheme.paperInk
                font.pixelSize: 14
            }
        }

        SheetFrame {
            anchors.fill: parent
            sheet: Model.frame.presentedSheet
        }
        ExportSheet {
            anchors.fill: parent
        }
        HelpOverlay {
            objectName: "helpOverlay"
            anchors.fill: parent
            visible: window.helpShown
            onCloseRequested: window.helpShown = false
        }
        ErrorAlert {
            anchors.fill: parent
        }
    }

    // Lines of the table that only explain (the keys that play the piano) have no key sequence.
    Instantiator {
        model: Model.shortcuts
        delegate: Shortcut {
            required property string keySequence
            required property string action
            sequence: keySequence
            context: Qt.WindowShortcut
            enabled: keySequence !== "" && Model.frame.presentedSheet === "" && !Model.frame.hasError
            onActivated: Looper.perform(action) || Model.perform(action)
        }
    }
}
