import QtQuick
import QtQuick.Layouts
import Zemtrio

// The learn workspace: the learn-mode selector, the chord readout and the progression strip over the deck;
// compact below 710 points of height.
Item {
    id: view
    readonly property bool compact: height < 710

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: stack.implicitHeight + 2 * stack.verticalPadding
            flickableDirection: Flickable.VerticalFlick
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: stack
                readonly property real verticalPadding: view.compact ? 9 : 14
                // On a large monitor the readout keeps a width the eye takes in at once, in the middle.
                readonly property real widest: 1400
                x: Math.max(14, (scroller.width - widest) / 2)
                y: verticalPadding
                width: Math.min(scroller.width - 28, widest)
                spacing: view.compact ? 10 : 16

                Item {
                    id: selectorHolder
                    Layout.fillWidth: true
                    Layout.preferredHeight: Model.readout.showingChordModeSelector ? selector.implicitHeight : 0
                    clip: true
                    Behavior on Layout.preferredHeight { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
                    LearnModeSelector {
                        id: selector
                        width: parent.width
                        y: Model.readout.showingChordModeSelector ? 0 : -height
                        opacity: Model.readout.showingChordModeSelector ? 1 : 0
                        Behavior on y { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
                        Behavior on opacity { NumberAnimation { duration: 180 } }
                    }
                }
                ChordReadoutView {
                    Layout.fillWidth: true
                }
                ProgressionStrip {
                    visible: Model.strip.visible
                    Layout.fillWidth: true
                }
            }
        }

        InstrumentDeck {
            objectName: "instrumentDeck"
            Layout.fillWidth: true
            compact: view.compact
            instrumentHeight: view.compact ? 150 : Math.min(300, Math.max(190, view.height * 0.2))
        }
    }

    // After a template or Clear replaced the progression: the way back, until the progression changes again. Over the
    // readout's corner, so that it moves nothing.
    Rectangle {
        objectName: "undoReplacementBar"
        visible: Model.strip.undoText !== ""
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        width: undoRow.implicitWidth + 20
        height: undoRow.implicitHeight + 12
        radius: 10
        color: ZemtrioTheme.paperRaised
        border.width: ZemtrioTheme.hairline
        border.color: ZemtrioTheme.inkSoft
        RowLayout {
            id: undoRow
            anchors.centerIn: parent
            spacing: 10
            Text {
                text: Model.strip.undoText
                color: ZemtrioTheme.inkSoft
                font.pixelSize: 14
            }
            InkButton {
                objectName: "undoReplacement"
                text: "Undo"
                accessibleHint: "Brings back the progression there was"
                onClicked: Model.undoProgressionReplacement()
            }
        }
    }
}
