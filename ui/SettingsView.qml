pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemtrio

// The settings as a form: each control shows the stored value and writes through the model, which stores it.
Flickable {
    id: form
    contentHeight: sections.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    component Section: ColumnLayout {
        id: section
        property string title: ""
        default property alias rows: body.data
        Layout.fillWidth: true
        spacing: 4
        TechnicalLabel { text: section.title; color: ZemtrioTheme.inkSoft }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: body.implicitHeight + 12
            radius: 8
            color: ZemtrioTheme.paperRaised
            ColumnLayout {
                id: body
                x: 12
                y: 6
                width: parent.width - 24
                spacing: 2
            }
        }
    }
    component Labelled: RowLayout {
        id: labelled
        property string title: ""
        default property alias control: holder.data
        // What the control may take of the row, the title kept whole.
        readonly property real roomForControl: Math.max(0, width - label.implicitWidth - spacing - 8)
        Layout.fillWidth: true
        Layout.minimumHeight: 40
        Text { id: label; text: labelled.title; color: ZemtrioTheme.ink; font.pixelSize: 14; Layout.fillWidth: true }
        Item {
            id: holder
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
    component Value: Labelled {
        id: valueRow
        property string value: ""
        // A long value (a route's port names, why no server runs) wraps beside its title rather than over it.
        Text {
            width: Math.min(implicitWidth, valueRow.roomForControl)
            text: valueRow.value
            color: ZemtrioTheme.inkSoft
            font.pixelSize: 14
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignRight
        }
    }
    component Toggle: Labelled {
        id: toggle
        property bool checked: false
        signal toggled(bool on)
        ToggleSwitch {
            objectName: "switch_" + toggle.title
            checked: toggle.checked
            onToggled: toggle.toggled(checked)
            Accessible.name: toggle.title
        }
    }
    component Choice: Labelled {
        id: choice
        property var options: []
        property int current: 0
        signal chosen(int index)
        PaperComboBox {
            objectName: "choice_" + choice.title
            optionName: objectName + "_option"
            model: choice.options
            currentIndex: choice.current
            onActivated: index => choice.chosen(index)
            Accessible.name: choice.title
        }
    }
    component Note: Text {
        Layout.fillWidth: true
        Layout.topMargin: 4
        wrapMode: Text.WordWrap
        color: ZemtrioTheme.inkSoft
        font.pixelSize: 12
    }

    ColumnLayout {
        id: sections
        width: parent.width
        spacing: 14

        Section {
            title: "MIDI"
            Toggle { title: "Listen to external keyboard"; checked: Model.settings.listenEnabled; onToggled: on => Model.setListenEnabled(on) }
            Labelled {
                title: "MIDI device"
                PaperComboBox {
                    id: devicePicker
                    objectName: "choice_MIDI device"
                    model: Model.midiDevices
                    textRole: "name"
                    currentIndex: Model.settings.device
                    onActivated: index => Model.selectMIDIDevice(index)
                    Accessible.name: "MIDI device"
                    // Each device with its ports on the server, as a patchbay names them.
                    delegate: ItemDelegate {
                        id: deviceChoice
                        required property int index
                        required property string name
                        required property string ports
                        width: devicePicker.popup.width
                        highlighted: devicePicker.highlightedIndex === index
                        background: Rectangle { color: deviceChoice.highlighted ? ZemtrioTheme.paperRaised : "transparent" }
                        contentItem: Column {
                            Text { text: deviceChoice.name; color: ZemtrioTheme.ink; font.pixelSize: 14 }
                            Text {
                                visible: text !== ""
                                width: parent.width
                                text: deviceChoice.ports
                                color: ZemtrioTheme.inkSoft
                                font.pixelSize: 11
                                elide: Text.ElideMiddle
                            }
                        }
                    }
                    popup.width: Math.max(width, 360)
                }
            }
            Value { title: "Status"; value: Model.settings.status }
            Note { objectName: "connectedPorts"; visible: text !== ""; text: Model.settings.connectedPorts }
            Value { title: "MIDI output"; value: Model.settings.midiOutput }
            Value { title: "Messages received"; value: Model.settings.messagesReceived }
        }
        Section {
            title: "Display"
            Toggle { title: "Scale-degree labels"; checked: Model.settings.showScaleDegrees; onToggled: on => Model.setShowScaleDegrees(on) }
            Toggle { title: "Strict music theory"; checked: Model.settings.strictTheory; onToggled: on => Model.setStrictTheory(on) }
            Note { text: "Numerals by chord quality (A7 in C is VI7), spelling by key signature, templates as labelled." }
            Choice { title: "Accidentals"; options: Model.settings.accidentals; current: Model.settings.accidental; onChosen: index => Model.setAccidental(index) }
        }
        Section {
            title: "Key"
            Choice { title: "Tonic"; options: Model.settings.tonics; current: Model.settings.tonic; onChosen: index => Model.setKeyTonic(index) }
            Choice { title: "Mode"; options: Model.settings.modes; current: Model.settings.mode; onChosen: index => Model.setKeyMode(index) }
            Toggle { title: "Lock key"; checked: Model.settings.keyLocked; onToggled: on => Model.setKeyLocked(on) }
        }
        Section {
            title: "Sound and playback"
            Toggle { title: "Zemtrio sound"; checked: Model.settings.soundEnabled; onToggled: on => Model.setSoundEnabled(on) }
            Choice {
                visible: Model.settings.ukulele
                title: "Ukulele style"
                options: Model.settings.ukuleleStyles
                current: Model.settings.ukuleleStyle
                onChosen: index => Model.setUkuleleStyle(index)
            }
            Choice {
                visible: !Model.settings.ukulele
                title: "Playback style"
                options: Model.settings.playStyles
                current: Model.settings.playStyle
                onChosen: index => Model.setPlayStyle(index)
            }
            Choice { title: "Solo difficulty"; options: Model.settings.difficulties; current: Model.settings.difficulty; onChosen: index => Model.setDifficulty(index) }
        }
        Section {
            title: "Looper"
            Toggle { title: "One-bar count-in"; checked: Model.settings.countInEnabled; onToggled: on => Model.setCountInEnabled(on) }
            Toggle { title: "Keep what I play"; checked: Model.settings.keepWhatIPlay; onToggled: on => Model.setKeepWhatIPlay(on) }
            Choice {
                visible: Model.settings.keepWhatIPlay
                title: "Keep for"
                options: Model.settings.keepLengths
                current: Model.settings.keepLength
                onChosen: index => Model.setKeepLength(index)
            }
            Toggle { title: "Connect to system audio"; checked: Model.settings.autoConnectAudioPorts; onToggled: on => Model.setAutoConnectAudioPorts(on) }
            Value { objectName: "audioServer"; title: "Audio server"; value: Model.settings.audioServer }
            Value { title: "Audio route"; value: Model.settings.routeDescription }
            Labelled {
                title: "Keyboard audio"
                PaperComboBox {
                    id: keyboardAudioPicker
                    objectName: "choice_Keyboard audio"
                    model: Model.settings.keyboardAudioOptions
                    currentIndex: Model.settings.keyboardAudio
                    onActivated: index => Model.pickKeyboardAudio(index)
                    Accessible.name: "Keyboard audio"
                    // Capture sources go by their server's long names: shown whole in the list, elided in the box.
                    optionName: "keyboardAudioOption"
                    // As wide as the names need, opening leftwards from the box's right edge.
                    popup.width: Math.min(Math.max(width, 360), form.width - 24)
                    popup.x: width - popup.width
                }
            }
            Value { title: "Recording input"; value: Model.settings.recordingInput }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    Text { text: "USB audio alignment"; color: ZemtrioTheme.ink; font.pixelSize: 14; Layout.fillWidth: true }
                    Text { objectName: "alignmentText"; text: Model.settings.alignmentText; color: ZemtrioTheme.inkSoft; font.pixelSize: 14 }
                }
                Slider {
                    objectName: "alignmentSlider"
                    Layout.fillWidth: true
                    focusPolicy: Qt.NoFocus
                    from: -100
                    to: 100
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    value: Model.settings.alignment
                    onMoved: Model.setAudioLatencyFineAdjustment(value)
                    Accessible.name: "USB audio alignment"
                }
                InkButton {
                    objectName: "resetAlignment"
                    text: "Reset automatic alignment"
                    font.pixelSize: 13
                    font.letterSpacing: 0
                    onClicked: Model.resetAudioLatencyFineAdjustment()
                }
            }
            Note { text: "Connecting joins Zemtrio's outputs to the default playback device and its inputs to the keyboard audio. Turn it off to route them yourself with a patchbay, jack_connect or pw-link." }
            Note { text: "Keyboard audio is the sound the looper records with your playing: Automatic takes your keyboard's own USB audio, None records MIDI only." }
            Note { text: "Zemtrio aligns USB audio automatically. Use the adjustment only if recorded attacks consistently sound early or late. Turn Yamaha Audio Loop Back off before recording." }
        }
        Section {
            title: "Storage"
            Value { title: "Progressions"; value: Model.settings.progressions }
            Value { title: "Loops"; value: Model.settings.loops }
            Value { title: "Audio-backed"; value: Model.settings.audioBacked }
            Note { text: "Audio stems and MIDI stay on this device. Export MIDI continues to share only the editable MIDI performance." }
        }
    }
}
