import QtQuick
import QtQuick.Layouts
import Zemtrio

// A loop opened (or a phrase kept) over one the looper holds unsaved: asked before the looper's is replaced. Drawn
// on ink, as the sheets are.
ColumnLayout {
    spacing: 8
    Accessible.role: Accessible.Dialog
    Accessible.name: "Replace the loop in the looper?"
    Text {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: "Replace the loop in the looper?"
        color: ZemtrioTheme.paperInk
        font.pixelSize: 17
        font.bold: true
    }
    Text {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: "The loop in the looper is not saved. Opening \u201C" + Model.frame.loopAwaitingConfirmation
              + "\u201D discards it; save it first if you want to keep it."
        color: ZemtrioTheme.paperSoft
        font.pixelSize: 13
    }
    InkButton {
        objectName: "confirmLoadLoop"
        Layout.fillWidth: true
        destructive: true
        text: "Discard it and open"
        onClicked: Model.confirmLoadLoop()
    }
    InkButton { objectName: "cancelLoadLoop"; Layout.fillWidth: true; text: "Cancel"; onClicked: Model.cancelLoadLoop() }
}
