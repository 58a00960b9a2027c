import QtQuick
import QtQuick.Layouts
import Zemtrio

// The looper workspace: the transport panel, the current loop's timeline, layers and actions (or the empty state),
// and the keyboard dock showing what the loop sounds. Compact below 750 points of height.
Item {
    id: view
    readonly property bool compact: height < 750

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: stack.implicitHeight + 2 * stack.y
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: stack
                x: 13
                y: view.compact ? 9 : 13
                width: scroller.width - 26
                spacing: 12

                LooperTransportPanel {
                    Layout.fillWidth: true
                    compact: view.compact
                }
                LoopTimelineView {
                    visible: Looper.panel.hasLoop
                    Layout.fillWidth: true
                }
                LoopLayersView {
                    visible: Looper.panel.hasLoop
                    Layout.fillWidth: true
                }
                LoopActions {
                    visible: Looper.panel.hasLoop
                    Layout.fillWidth: true
                }
                ColumnLayout {
                    objectName: "looperEmptyState"
                    visible: !Looper.panel.hasLoop
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignHCenter
                    Layout.minimumHeight: 170
                    spacing: 12
                    SymbolIcon {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 36
                        Layout.preferredHeight: 36
                        lineWidth: 1.2
                        symbol: Looper.panel.statusRecording ? "record.circle" : "metronome"
                        color: Looper.panel.statusRecording ? ZemtrioTheme.record : ZemtrioTheme.ink
                    }
                    TechnicalLabel { objectName: "looperCentreTitle"; Layout.alignment: Qt.AlignHCenter; text: Looper.panel.centreTitle }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.maximumWidth: 430
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        objectName: "looperCentreHint"
                        text: Looper.panel.centreHint
                        color: ZemtrioTheme.inkSoft
                        font.pixelSize: 14
                    }
                }
            }
        }

        // The keyboard dock: the instrument's name over the keyboard that shows what the loop sounds.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: dock.implicitHeight + 8
            color: ZemtrioTheme.ink
            ColumnLayout {
                id: dock
                y: 8
                width: parent.width
                spacing: 7
                RowLayout {
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    TechnicalLabel { text: "INSTRUMENT"; color: ZemtrioTheme.paperSoft }
                    Text {
                        objectName: "dockInstrument"
                        text: Looper.dock.instrument
                        color: ZemtrioTheme.paperSoft
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
                PianoKeyboardView {
                    objectName: "dockKeyboard"
                    Layout.fillWidth: true
                    Layout.preferredHeight: view.compact ? 125 : 165
                    keys: Looper.dockKeys
                }
            }
        }
    }

    LooperDialogs {
        anchors.fill: parent
    }

    // A phrase kept over an unsaved take: asked here, where no sheet is open to ask in.
    Rectangle {
        objectName: "keptLoopQuestion"
        visible: Model.frame.loopAwaitingConfirmation !== "" && Model.frame.presentedSheet === ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: 16
        width: Math.min(parent.width - 32, 460)
        height: question.implicitHeight + 32
        radius: 12
        color: ZemtrioTheme.ink
        MouseArea { anchors.fill: parent }
        ReplaceLoopQuestion {
            id: question
            x: 16
            y: 16
            width: parent.width - 32
        }
    }
}
