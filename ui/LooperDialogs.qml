pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemtrio

// The looper screen's dialogs: quantize, start a new loop, save, and the keyboard's audio loop-back warning.
Item {
    id: dialogs
    readonly property bool anyShown: Looper.dialogs.quantization || Looper.dialogs.newLoop || Looper.dialogs.saveName
                                     || Looper.dialogs.loopback
    visible: anyShown

    component Dialog: Rectangle {
        id: dialog
        property string title: ""
        property string message: ""
        default property alias buttons: column.data
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 380)
        height: body.implicitHeight + 32
        radius: 12
        color: ZemtrioTheme.paper
        border.width: ZemtrioTheme.hairline
        border.color: ZemtrioTheme.ink
        Accessible.role: Accessible.Dialog
        Accessible.name: title
        ColumnLayout {
            id: body
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: dialog.title
                color: ZemtrioTheme.ink
                font.pixelSize: 17
                font.bold: true
            }
            Text {
                visible: dialog.message !== ""
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: dialog.message
                color: ZemtrioTheme.inkSoft
                font.pixelSize: 13
            }
            ColumnLayout {
                id: column
                Layout.fillWidth: true
                spacing: 8
            }
        }
    }
    component Choice: InkButton {
        Layout.fillWidth: true
        font.pixelSize: 15
        font.letterSpacing: 0
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.3)
        MouseArea { anchors.fill: parent }
    }

    Dialog {
        objectName: "quantizeDialog"
        visible: Looper.dialogs.quantization
        title: "Quantize loop"
        Repeater {
            model: Looper.dialogs.strengths
            delegate: Choice {
                required property string modelData
                required property int index
                objectName: "strength" + index
                text: modelData
                onClicked: Looper.pickQuantizationStrength(index)
            }
        }
        Choice { objectName: "applyPreview"; visible: Looper.loop.previewing; text: "Apply preview"; selected: true; onClicked: Looper.applyQuantization() }
        Choice { objectName: "cancelPreview"; visible: Looper.loop.previewing; text: "Cancel preview"; onClicked: Looper.cancelQuantizationPreview() }
        Choice { objectName: "closeQuantize"; visible: !Looper.loop.previewing; text: "Cancel"; onClicked: Looper.closeQuantization() }
    }

    Dialog {
        objectName: "newLoopDialog"
        visible: Looper.dialogs.newLoop
        title: "Start a new loop?"
        message: "Save the current loop first if you want to keep it."
        Choice { objectName: "discardAndRecord"; text: "Discard current loop and record"; destructive: true; onClicked: Looper.discardAndRecord() }
        Choice { objectName: "keepLoop"; text: "Cancel"; onClicked: Looper.keepLoop() }
    }

    Dialog {
        objectName: "saveLoopDialog"
        visible: Looper.dialogs.saveName
        title: "Save loop"
        message: "The MIDI performance, layers, tempo, meter, and detected progression stay on this device."
        TextField {
            id: loopName
            objectName: "loopName"
            Layout.fillWidth: true
            placeholderText: "Loop name"
            text: Looper.dialogs.loopName
        }
        Choice { objectName: "saveLoopConfirm"; text: "Save"; selected: true; onClicked: Looper.saveCurrentLoop(loopName.text) }
        Choice { objectName: "saveLoopCancel"; text: "Cancel"; onClicked: Looper.cancelSave() }
    }

    Dialog {
        objectName: "loopbackDialog"
        visible: Looper.dialogs.loopback
        title: Looper.dialogs.loopbackTitle
        message: Looper.dialogs.loopbackMessage
        Choice { objectName: "loopbackOff"; text: "Audio Loop Back is off"; selected: true; onClicked: Looper.loopbackIsOff() }
        Choice { objectName: "midiOnly"; text: "Use MIDI only"; onClicked: Looper.useMIDIOnly() }
        Choice { objectName: "loopbackCancel"; text: "Cancel"; onClicked: Looper.cancelLoopback() }
    }
}
