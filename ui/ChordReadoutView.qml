pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemtrio

// The chord in large letters with its tones and the CLEAR/RESET and CONFIRM CHORD buttons; without a chord, what
// to do next (or that Zemtrio is listening to held keys).
Item {
    id: readoutView
    objectName: "chordReadout"
    readonly property bool progressionMode: Model.readout.learnMode === "progression"
    readonly property string resetTitle: progressionMode ? "CLEAR" : "RESET"
    readonly property bool ukulele: Model.frame.instrument === "ukulele"
    // How far the readout has come into its new state since the chord's name last changed: 0 to 1, easing out over
    // 0.2 s. What shows rises into place from a little below and brightens.
    property real arrival: 1
    readonly property string chordName: Model.readout.name
    onChordNameChanged: arrive.restart()

    implicitHeight: Math.max(170, (Model.readout.hasChord ? withChord.implicitHeight : withoutChord.implicitHeight))

    NumberAnimation {
        id: arrive
        target: readoutView
        property: "arrival"
        from: 0
        to: 1
        duration: 200
        easing.type: Easing.OutQuad
    }

    ColumnLayout {
        id: withChord
        visible: Model.readout.hasChord
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: (1 - readoutView.arrival) * 10
        opacity: 0.25 + 0.75 * readoutView.arrival
        spacing: 14

        Text {
            objectName: "chordName"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Model.readout.name
            color: ZemtrioTheme.ink
            font.pixelSize: 68
            font.weight: Font.Black
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 37
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: "Detected chord " + text
        }
        Row {
            id: toneRow
            Layout.fillWidth: true
            spacing: 8
            readonly property int count: Model.tones.count
            Repeater {
                model: Model.tones
                delegate: Rectangle {
                    id: tone
                    required property string note
                    required property string role
                    width: (toneRow.width - toneRow.spacing * (toneRow.count - 1)) / Math.max(toneRow.count, 1)
                    height: Math.max(54, toneColumn.implicitHeight + 12)
                    radius: 7
                    color: ZemtrioTheme.paperRaised
                    border.width: ZemtrioTheme.hairline
                    border.color: ZemtrioTheme.withOpacity(ZemtrioTheme.ink, 0.55)
                    Column {
                        id: toneColumn
                        anchors.centerIn: parent
                        width: parent.width - 6
                        spacing: 3
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: tone.note
                            color: ZemtrioTheme.ink
                            font.pixelSize: 20
                            font.bold: true
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: tone.role
                            color: ZemtrioTheme.ink
                            font.family: ZemtrioTheme.monospace
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            font.capitalization: Font.AllUppercase
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 7
                        }
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            InkButton {
                objectName: "resetButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: readoutView.resetTitle
                onClicked: Model.resetInput()
            }
            InkButton {
                objectName: "confirmButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                selected: true
                text: "CONFIRM CHORD"
                accessibleHint: readoutView.progressionMode ? "Adds this chord to the progression"
                                                            : "Starts a progression with this chord"
                onClicked: Model.confirmChord()
            }
        }
    }

    ColumnLayout {
        id: withoutChord
        visible: !Model.readout.hasChord
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: withChord.anchors.verticalCenterOffset
        opacity: withChord.opacity
        spacing: 10

        BusyIndicator {
            visible: Model.readout.listening
            running: visible
            Layout.alignment: Qt.AlignHCenter
            palette.dark: ZemtrioTheme.tape
        }
        SymbolIcon {
            visible: !Model.readout.listening
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 34
            Layout.preferredHeight: 34
            lineWidth: 1.2
            symbol: Model.readout.listenEnabled ? "waveform" : "hand.tap"
        }
        TechnicalLabel {
            objectName: "readoutCaption"
            Layout.alignment: Qt.AlignHCenter
            text: Model.readout.listening ? "LISTENING…"
                  : Model.readout.listenEnabled ? "PLAY A CHORD"
                  : readoutView.ukulele ? "TAP FRETS · OPEN STRINGS RING"
                  : "TAP OR PLAY THREE OR MORE KEYS"
        }
        Text {
            objectName: "readoutLine"
            visible: Model.readout.listening || !Model.readout.listenEnabled
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: Model.readout.listening ? "Zemtrio updates as you play."
                  : readoutView.ukulele ? "Zemtrio will name the chord in root position."
                  : "Zemtrio will name the chord and its inversion."
            color: ZemtrioTheme.inkSoft
            font.pixelSize: 14
        }
        InkButton {
            objectName: "emptyResetButton"
            visible: !Model.readout.listening && Model.readout.hasOnScreenInput
            Layout.fillWidth: true
            text: readoutView.resetTitle
            onClicked: Model.resetInput()
        }
    }
}
