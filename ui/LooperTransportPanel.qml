import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemtrio

// Play, record and overdub; the tempo with tap tempo; the audio input; the playback source; the meter and the
// count-in; what the looper is doing; a capture that failed.
ColumnLayout {
    id: panel
    property bool compact: false
    readonly property var state: Looper.panel
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 14
        Rectangle {
            objectName: "loopPlayButton"
            readonly property bool enabledNow: panel.state.hasLoop
            implicitWidth: panel.compact ? 54 : 64
            implicitHeight: implicitWidth
            radius: width / 2
            color: enabledNow ? ZemtrioTheme.tape : ZemtrioTheme.inkSoft
            Accessible.role: Accessible.Button
            Accessible.name: panel.state.playLabel
            SymbolIcon {
                anchors.centerIn: parent
                width: panel.compact ? 20 : 25
                height: width
                symbol: panel.state.playing ? "pause.fill" : "play.fill"
                color: ZemtrioTheme.paperInk
            }
            MouseArea {
                anchors.fill: parent
                enabled: parent.enabledNow
                onClicked: Looper.playPauseTapped()
            }
        }
        Rectangle {
            objectName: "loopRecordButton"
            implicitWidth: panel.compact ? 50 : 58
            implicitHeight: implicitWidth
            radius: width / 2
            color: ZemtrioTheme.record
            opacity: panel.state.recordEnabled ? 1 : 0.45
            Accessible.role: Accessible.Button
            Accessible.name: panel.state.recordLabel
            SymbolIcon {
                anchors.centerIn: parent
                width: panel.compact ? 23 : 29
                height: width
                symbol: panel.state.recording ? "stop.fill" : "record.circle"
                color: ZemtrioTheme.paperInk
            }
            MouseArea {
                anchors.fill: parent
                enabled: panel.state.recordEnabled
                onClicked: Looper.recordTapped()
            }
        }
        Rectangle {
            objectName: "overdubButton"
            visible: panel.state.hasLoop
            implicitWidth: 58
            implicitHeight: 52
            radius: 8
            color: panel.state.overdubbing ? ZemtrioTheme.record : ZemtrioTheme.paperRaised
            opacity: panel.state.overdubEnabled ? 1 : 0.45
            Accessible.role: Accessible.Button
            Accessible.name: "OVERDUB"
            Column {
                anchors.centerIn: parent
                spacing: 2
                SymbolIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 20
                    height: 20
                    symbol: "plus.circle"
                    color: panel.state.overdubbing ? ZemtrioTheme.paperInk : ZemtrioTheme.record
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "OVERDUB"
                    color: panel.state.overdubbing ? ZemtrioTheme.paperInk : ZemtrioTheme.record
                    font.family: ZemtrioTheme.monospace
                    font.pixelSize: 8
                    font.weight: Font.DemiBold
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: panel.state.overdubEnabled
                onClicked: Looper.overdubTapped()
            }
        }
        Item { Layout.fillWidth: true }
        Column {
            spacing: 2
            Text {
                objectName: "loopTempo"
                anchors.right: parent.right
                text: panel.state.bpmText
                color: ZemtrioTheme.ink
                font.pixelSize: panel.compact ? 30 : 38
                font.weight: Font.Black
            }
            TechnicalLabel { anchors.right: parent.right; text: "BPM" }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Slider {
            objectName: "loopTempoSlider"
            Layout.fillWidth: true
            enabled: panel.state.editable
            focusPolicy: Qt.NoFocus
            from: panel.state.slowest
            to: panel.state.fastest
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: panel.state.bpm
            onMoved: Looper.setTempo(value)
            palette.dark: ZemtrioTheme.tape
            Accessible.name: "Loop tempo"
        }
        InkButton {
            objectName: "tapTempo"
            enabled: panel.state.editable
            opacity: enabled ? 1 : 0.45
            text: "TAP TEMPO"
            font.family: ZemtrioTheme.monospace
            font.pixelSize: 10
            font.weight: Font.DemiBold
            font.letterSpacing: 0
            onClicked: Looper.tapTempo()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 9
        Rectangle { width: 8; height: 8; radius: 4; color: panel.state.usbAudio ? ZemtrioTheme.tape : ZemtrioTheme.inkSoft }
        Column {
            Layout.fillWidth: true
            TechnicalLabel { text: panel.state.routeCaption }
            Text { text: panel.state.inputDescription; color: ZemtrioTheme.inkSoft; font.pixelSize: 10 }
        }
        Rectangle {
            width: 62
            height: 6
            radius: 3
            color: ZemtrioTheme.withOpacity(ZemtrioTheme.ink, 0.15)
            Accessible.role: Accessible.ProgressBar
            Accessible.name: "Input level"
            Accessible.description: panel.state.inputLevelText
            Rectangle { width: parent.width * panel.state.inputLevel; height: parent.height; radius: 3; color: ZemtrioTheme.tape }
        }
    }

    Segmented {
        objectName: "playbackSource"
        visible: panel.state.showPlaybackSource
        Layout.fillWidth: true
        options: ["Real Audio", "MIDI"]
        current: panel.state.playbackSource
        onChosen: index => Looper.setPlaybackSource(index)
        Accessible.name: "Playback source"
        Accessible.description: "Real Audio plays the recorded P-125 sound. MIDI plays the editable note performance through the connected instrument."
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Segmented {
            objectName: "meter"
            Layout.fillWidth: true
            enabled: panel.state.editable
            options: panel.state.meters
            current: panel.state.meter
            onChosen: index => Looper.setMeter(index)
            Accessible.name: "Meter"
        }
        ToggleSwitch {
            objectName: "countIn"
            enabled: panel.state.editable
            checked: panel.state.countIn
            text: "COUNT-IN 1 BAR"
            font.family: ZemtrioTheme.monospace
            font.pixelSize: 10
            font.weight: Font.DemiBold
            onToggled: Looper.setCountIn(checked)
        }
    }

    RowLayout {
        objectName: "looperStatus"
        visible: panel.state.statusShown
        Layout.fillWidth: true
        spacing: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: panel.state.statusText
        Rectangle { width: 8; height: 8; radius: 4; color: panel.state.statusRecording ? ZemtrioTheme.record : ZemtrioTheme.tape }
        TechnicalLabel { objectName: "looperStatusText"; text: panel.state.statusText }
        Item { Layout.fillWidth: true }
    }

    Text {
        visible: panel.state.captureError !== ""
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: panel.state.captureError
        color: ZemtrioTheme.record
        font.pixelSize: 11
    }
}
