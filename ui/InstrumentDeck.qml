import QtQuick
import QtQuick.Layouts
import Zemtrio

// The dark lower part of the learn screen: in progression mode the suggestions and the transport, then the piano
// or the ukulele.
Rectangle {
    id: deck
    property bool compact: false
    // The keys' and frets' height: taller on a tall screen, so that a large monitor is not mostly empty paper.
    property real instrumentHeight: 190
    color: ZemtrioTheme.ink
    implicitHeight: column.implicitHeight + 10

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 10
        spacing: deck.compact ? 8 : 11

        SuggestionRow {
            visible: Model.transport.visible
            Layout.fillWidth: true
        }
        ProgressionTransport {
            visible: Model.transport.visible
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
        }
        PianoKeyboardView {
            visible: Model.deck.instrument !== "ukulele"
            Layout.fillWidth: true
            Layout.preferredHeight: deck.instrumentHeight
        }
        FretboardView {
            visible: Model.deck.instrument === "ukulele"
            Layout.fillWidth: true
            Layout.preferredHeight: deck.instrumentHeight
        }
    }
}
