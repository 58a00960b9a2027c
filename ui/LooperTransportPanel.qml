import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemtrio

// Play, record and overdub; the tempo with tap tempo; the audio input; the playback source; the meter and the
// count-in; what the looper is doing; a capture that failed.
ColumnLayout {
    id: panel
    property bool compact: false
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 14
        Rectangle {
            objectName: "loopPlayButton"
            readonly property bool enabledNow: Looper.panel.hasLoop
            implicitWidth: panel.compact ? 54 : 64
            implicitHeight: implicitWidth
            radius: width / 2
            color: enabledNow ? ZemtrioTheme.tape : ZemtrioTheme.inkSoft
            Accessible.role: Accessible.Button
            Accessible.name: Looper.panel.playLabel
            SymbolIcon {
                anchors.centerIn: parent
                width: panel.compact ? 20 : 25
                height: width
                symbol: Looper.panel.playing ? "pause.fill" : "play.fill"
                color: ZemtrioTheme.paperInk
            }
            MouseArea {
                anchors.fill: parent
                enabled: parent.enabledNow
                onClicked: Looper.playPauseTapped()
            }
            HoverToolTip { text: Looper.panel.playLabel }
        }
        Rectangle {
            objectName: "loopRecordButton"
            implicitWidth: panel.compact ? 50 : 58
            implicitHeight: implicitWidth
            radius: width / 2
            color: ZemtrioTheme.record
            opacity: Looper.panel.recordEnabled ? 1 : 0.45
            Accessible.role: Accessible.Button
            Accessible.name: Looper.panel.recordLabel
            SymbolIcon {
                anchors.centerIn: parent
                width: panel.compact ? 23 : 29
                height: width
                symbol: Looper.panel.recording ? "stop.fill" : "record.circle"
                color: ZemtrioTheme.paperInk
            }
            MouseArea {
                anchors.fill: parent
                enabled: Looper.panel.recordEnabled
                onClicked: Looper.recordTapped()
            }
            HoverToolTip { text: Looper.panel.recordLabel }
        }
        Rectangle {
            objectName: "overdubButton"
            visible: Looper.panel.hasLoop
            implicitWidth: 58
            implicitHeight: 52
            radius: 8
            color: Looper.panel.overdubbing ? ZemtrioTheme.record : ZemtrioTheme.paperRaised
            opacity: Looper.panel.overdubEnabled ? 1 : 0.45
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
                    color: Looper.panel.overdubbing ? ZemtrioTheme.paperInk : ZemtrioTheme.record
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "OVERDUB"
                    color: Looper.panel.overdubbing ? ZemtrioTheme.paperInk : ZemtrioTheme.record
                    font.family: ZemtrioTheme.monospace
                    font.pixelSize: 8
                    font.weight: Font.DemiBold
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: Looper.panel.overdubEnabled
                onClicked: Looper.toggleOverdub()
            }
        }
        Item { Layout.fillWidth: true }
        Column {
            spacing: 2
            Text {
                objectName: "loopTempo"
                anchors.right: parent.right
                text: Looper.panel.bpmText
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
            enabled: Looper.panel.editable
            focusPolicy: Qt.NoFocus
            from: Looper.panel.slowest
            to: Looper.panel.fastest
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: Looper.panel.bpm
            onMoved: Looper.setBpm(value)
            palette.dark: ZemtrioTheme.tape
            Accessible.name: "Loop tempo"
        }
        InkButton {
            objectName: "tapTempo"
            enabled: Looper.panel.editable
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
        Rectangle { width: 8; height: 8; radius: 4; color: Looper.panel.usbAudio ? ZemtrioTheme.tape : ZemtrioTheme.inkSoft }
        Column {
            Layout.fillWidth: true
            TechnicalLabel { text: Looper.panel.routeCaption }
            Text { text: Looper.panel.inputDescription; color: ZemtrioTheme.inkSoft; font.pixelSize: 10 }
        }
        Rectangle {
            width: 62
            height: 6
            radius: 3
            color: ZemtrioTheme.withOpacity(ZemtrioTheme.ink, 0.15)
            Accessible.role: Accessible.ProgressBar
            Accessible.name: "Input level"
            Accessible.description: Looper.panel.inputLevelText
            Rectangle { width: parent.width * Looper.panel.inputLevel; height: parent.height; radius: 3; color: ZemtrioTheme.tape }
        }
    }

    Segmented {
        objectName: "playbackSource"
        visible: Looper.panel.showPlaybackSource
        Layout.fillWidth: true
        options: ["Real Audio", "MIDI"]
        current: Looper.panel.playbackSource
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
            enabled: Looper.panel.editable
            options: Looper.panel.meters
            current: Looper.panel.meter
            onChosen: index => Looper.setMeter(index)
            Accessible.name: "Meter"
        }
        ToggleSwitch {
            objectName: "countIn"
            enabled: Looper.panel.editable
            checked: Looper.panel.countIn
            text: "COUNT-IN 1 BAR"
            font.family: ZemtrioTheme.monospace
            font.pixelSize: 10
            font.weight: Font.DemiBold
            onToggled: Looper.setCountInEnabled(checked)
        }
    }

    RowLayout {
        objectName: "looperStatus"
        visible: Looper.panel.statusShown
        Layout.fillWidth: true
        spacing: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: Looper.panel.statusText
        Rectangle { width: 8; height: 8; radius: 4; color: Looper.panel.statusRecording ? ZemtrioTheme.record : ZemtrioTheme.tape }
        TechnicalLabel { objectName: "looperStatusText"; text: Looper.panel.statusText }
        Item { Layout.fillWidth: true }
    }

    Text {
        visible: Looper.panel.captureError !== ""
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: Looper.panel.captureError
        color: ZemtrioTheme.record
        font.pixelSize: 11
    }
}
