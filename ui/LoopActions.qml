import QtQuick
import QtQuick.Layouts
import Zemtrio

// What can be done with the current loop: undo an overdub, make a progression of its chords, quantize (and undo
// it), save, export as a MIDI file. The icons speak; the titles are for accessibility and tooltips.
RowLayout {
    id: actions
    spacing: 8

    component Action: InkButton {
        id: action
        property string title: ""
        property string symbol: ""
        Accessible.name: title
        opacity: enabled ? 1 : 0.45
        SymbolIcon { anchors.centerIn: parent; width: 20; height: 20; symbol: action.symbol; color: action.selected ? ZemtrioTheme.paperInk : ZemtrioTheme.ink }
        HoverToolTip { text: action.title }
    }

    Action { objectName: "undoOverdub"; title: "Undo overdub"; symbol: "arrow.uturn.backward"; enabled: Looper.loop.undoOverdubEnabled; onClicked: Looper.undoLastOverdub() }
    Action { objectName: "createProgression"; title: "Create progression"; symbol: "list.bullet.clipboard"; visible: Looper.loop.hasChords; onClicked: Looper.createProgressionFromCurrentLoop() }
    Action {
        objectName: "quantize"
        title: "Quantize"
        symbol: "grid"
        enabled: Looper.loop.quantizeEnabled
        selected: Looper.loop.previewing
        onClicked: Looper.openQuantization()
    }
    Action { objectName: "undoQuantization"; title: "Undo quantization"; symbol: "arrow.uturn.backward.circle"; visible: Looper.loop.canUndoQuantization; onClicked: Looper.undoQuantization() }
    Action { objectName: "saveLoop"; title: "Save loop"; symbol: "square.and.arrow.down"; onClicked: Looper.askForName() }
    Action { objectName: "exportMIDI"; title: "Export MIDI"; symbol: "square.and.arrow.up"; onClicked: Looper.exportCurrentLoop() }
    Item { Layout.fillWidth: true }
}
