import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemtrio

// Play and stop, the tempo, who plays what (SOLO, CHORDS), the solo's options and the transposition: in one row
// where the window is wide enough, so that the deck leaves the readout and the strip their room; else in three.
GridLayout {
    id: transport
    readonly property bool oneRow: width >= 900
    columns: oneRow ? 3 : 1
    columnSpacing: 22
    rowSpacing: 9

    RowLayout {
        objectName: "tempoRow"
        Layout.fillWidth: true
        Layout.maximumWidth: transport.oneRow ? 560 : -1
        spacing: 10
        Rectangle {
            id: playButton
            objectName: "playButton"
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: ZemtrioTheme.tape
            Accessible.role: Accessible.Button
            Accessible.name: Model.transport.playing ? "Stop progression" : "Play progression"
            Accessible.onPressAction: Model.toggleProgressionPlayback()
            SymbolIcon {
                anchors.centerIn: parent
                width: 20
                height: 20
                symbol: Model.transport.playing ? "stop.fill" : "play.fill"
                color: ZemtrioTheme.paperInk
            }
            MouseArea {
                anchors.fill: parent
                onClicked: Model.toggleProgressionPlayback()
            }
            HoverToolTip { text: playButton.Accessible.name }
        }
        Text {
            objectName: "tempoText"
            Layout.preferredWidth: 76
            text: Model.transport.bpmText
            color: ZemtrioTheme.paperInk
            font.family: ZemtrioTheme.monospace
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Slider {
            id: tempo
            objectName: "tempoSlider"
            Layout.fillWidth: true
            focusPolicy: Qt.NoFocus
            from: Model.transport.minimumBPM
            to: Model.transport.maximumBPM
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: Model.transport.bpm
            onMoved: Model.setProgressionBPM(value)
            palette.dark: ZemtrioTheme.tape
            palette.midlight: ZemtrioTheme.inkSoft
            Accessible.name: "Tempo"
        }
    }

    RowLayout {
        objectName: "playersRow"
        Layout.fillWidth: !transport.oneRow
        spacing: 7
        DeckButton {
            objectName: "soloButton"
            text: "SOLO"
            selected: Model.transport.chordsMode
            accessibleHint: "Zemtrio generates a solo over the progression"
            onClicked: Model.toggleChordsMode()
        }
        DeckButton {
            objectName: "chordsButton"
            text: "CHORDS"
            selected: Model.transport.soloMode
            accessibleHint: "Zemtrio plays the progression while you solo"
            onClicked: Model.toggleSoloMode()
        }
        DeckButton {
            id: shuffleButton
            objectName: "shuffleButton"
            visible: Model.transport.chordsMode
            accessibleName: "Shuffle generated solo"
            onClicked: Model.newMelody()
            SymbolIcon { width: 18; height: 18; symbol: "shuffle"; color: ZemtrioTheme.paperInk }
            HoverToolTip { parent: shuffleButton; text: shuffleButton.accessibleName }
        }
        DeckButton {
            id: optionsButton
            objectName: "soloOptionsButton"
            visible: Model.transport.chordsMode
            accessibleName: "Solo options"
            onClicked: options.open()
            SymbolIcon { width: 18; height: 18; symbol: "slider.horizontal.3"; color: ZemtrioTheme.paperInk }
            SoloOptionsMenu {
                id: options
                y: optionsButton.height + 4
            }
            HoverToolTip { parent: optionsButton; text: optionsButton.accessibleName }
        }
        Item {
            visible: !transport.oneRow
            Layout.fillWidth: true
        }
    }

    RowLayout {
        objectName: "transposeRow"
        Layout.fillWidth: true
        spacing: 7
        DeckButton {
            id: transposeDown
            objectName: "transposeDown"
            text: "−½"
            accessibleName: "Transpose down a semitone"
            onClicked: Model.transposeProgression(-1)
            HoverToolTip { parent: transposeDown; text: transposeDown.accessibleName }
        }
        DeckButton {
            objectName: "transposeButton"
            text: Model.transport.transposeLabel
            widestText: "TRANSPOSE"
            selected: Model.transport.transpose !== 0
            enabled: Model.transport.transpose !== 0
            onClicked: Model.undoTransposition()
        }
        DeckButton {
            id: transposeUp
            objectName: "transposeUp"
            text: "+½"
            accessibleName: "Transpose up a semitone"
            onClicked: Model.transposeProgression(1)
            HoverToolTip { parent: transposeUp; text: transposeUp.accessibleName }
        }
        Item { Layout.fillWidth: true }
        // The key the progression is in, as large as the buttons' captions.
        Rectangle {
            implicitWidth: keyText.implicitWidth + 18
            implicitHeight: 30
            radius: 7
            color: "transparent"
            border.width: ZemtrioTheme.hairline
            border.color: ZemtrioTheme.withOpacity(ZemtrioTheme.paperSoft, 0.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: keyText.text
            Text {
                id: keyText
                objectName: "keyText"
                anchors.centerIn: parent
                text: Model.transport.keyText
                color: ZemtrioTheme.paperSoft
                font.family: ZemtrioTheme.monospace
                font.pixelSize: 13
                font.weight: Font.DemiBold
                font.letterSpacing: 0.8
            }
        }
    }
}
