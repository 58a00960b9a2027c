import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemtrio

// Play and stop, the tempo, who plays what (SOLO, CHORDS), the solo's options and the transposition.
ColumnLayout {
    id: transport
    spacing: 9

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Rectangle {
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
        }
        Text {
            objectName: "tempoText"
            Layout.preferredWidth: 62
            text: Model.transport.bpmText
            color: ZemtrioTheme.paperInk
            font.family: ZemtrioTheme.monospace
            font.pixelSize: 10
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
        Layout.fillWidth: true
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
            objectName: "shuffleButton"
            visible: Model.transport.chordsMode
            accessibleName: "Shuffle generated solo"
            onClicked: Model.newMelody()
            SymbolIcon { width: 18; height: 18; symbol: "shuffle"; color: ZemtrioTheme.paperInk }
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
        }
        Item { Layout.fillWidth: true }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 7
        DeckButton {
            objectName: "transposeDown"
            text: "−½"
            accessibleName: "Transpose down a semitone"
            onClicked: Model.transposeProgression(-1)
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
            objectName: "transposeUp"
            text: "+½"
            accessibleName: "Transpose up a semitone"
            onClicked: Model.transposeProgression(1)
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "keyText"
            text: Model.transport.keyText
            color: ZemtrioTheme.paperSoft
            font.family: ZemtrioTheme.monospace
            font.pixelSize: 9
            font.weight: Font.DemiBold
        }
    }
}
