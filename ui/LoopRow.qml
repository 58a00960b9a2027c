pragma ComponentBehavior: Bound
import QtQuick
import Zemtrio

// A saved loop: its name, tempo, meter and layers, its sound and its chords. Swiped right it shows Duplicate and
// Export; swiped left, Delete.
Item {
    id: row
    required property string loopID
    required property string name
    required property string details
    required property bool hasAudio
    required property string chords
    readonly property real actionWidth: 74
    property real offset: 0

    implicitHeight: entry.implicitHeight
    clip: true

    component Action: Rectangle {
        id: action
        property string title: ""
        property string symbol: ""
        signal triggered()
        width: row.actionWidth
        height: row.height
        Accessible.role: Accessible.Button
        Accessible.name: title
        Column {
            anchors.centerIn: parent
            spacing: 3
            SymbolIcon { anchors.horizontalCenter: parent.horizontalCenter; width: 18; height: 18; symbol: action.symbol; color: "white" }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: action.title; color: "white"; font.pixelSize: 10; font.bold: true }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                row.offset = 0
                action.triggered()
            }
        }
    }

    Row {
        visible: row.offset > 0
        Action { objectName: "duplicateLoop"; title: "Duplicate"; symbol: "plus.square.on.square"; color: ZemtrioTheme.tape; onTriggered: Model.duplicateLoop(row.loopID) }
        Action { objectName: "exportLoop"; title: "Export"; symbol: "square.and.arrow.up"; color: ZemtrioTheme.inkSoft; onTriggered: Model.exportLoop(row.loopID) }
    }
    Action {
        objectName: "deleteLoop"
        visible: row.offset < 0
        anchors.right: parent.right
        title: "Delete"
        symbol: "trash"
        color: ZemtrioTheme.record
        onTriggered: Model.deleteLoop(row.loopID)
    }

    SheetRow {
        id: entry
        x: row.offset
        width: row.width
        color: ZemtrioTheme.ink
        minimumHeight: 54
        Accessible.name: row.name
        onClicked: Model.loadLoop(row.loopID)
        Text { text: row.name; color: ZemtrioTheme.paperInk; font.pixelSize: 16; font.weight: Font.DemiBold }
        Text { text: row.details; color: ZemtrioTheme.paperInk; font.family: ZemtrioTheme.monospace; font.pixelSize: 10; font.weight: Font.DemiBold }
        Text {
            text: row.hasAudio ? "REAL AUDIO + MIDI" : "MIDI"
            color: row.hasAudio ? ZemtrioTheme.tape : ZemtrioTheme.paperSoft
            font.family: ZemtrioTheme.monospace
            font.pixelSize: 9
            font.weight: Font.DemiBold
        }
        Text {
            visible: row.chords !== ""
            text: row.chords
            color: ZemtrioTheme.paperSoft
            font.pixelSize: 11
        }
    }

    // The swipes' actions, for assistive technology.
    AccessibleAction { name: "Duplicate " + row.name; onTriggered: Model.duplicateLoop(row.loopID) }
    AccessibleAction { name: "Export " + row.name; onTriggered: Model.exportLoop(row.loopID) }
    AccessibleAction { name: "Delete " + row.name; onTriggered: Model.deleteLoop(row.loopID) }

    DragHandler {
        target: null
        dragThreshold: 12
        property real lastX: 0
        onTranslationChanged: lastX = translation.x
        onActiveChanged: {
            if (active) return
            const resting = row.offset + lastX
            row.offset = resting > row.actionWidth / 2 ? 2 * row.actionWidth
                       : resting < -row.actionWidth / 2 ? -row.actionWidth : 0
        }
    }
    Behavior on offset { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
}
