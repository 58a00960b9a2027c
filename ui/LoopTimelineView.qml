pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemtrio

// The loop's chords along its length, with the playhead; a click on a chord offers to correct its name.
Rectangle {
    id: timeline
    implicitHeight: column.implicitHeight + 20
    radius: 8
    color: ZemtrioTheme.ink
    clip: true
    Accessible.role: Accessible.Grouping
    Accessible.name: Looper.playheadText

    ColumnLayout {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            TechnicalLabel { objectName: "loopHeader"; text: Looper.loop.header; color: ZemtrioTheme.paperInk }
            Item { Layout.fillWidth: true }
            Text {
                text: Looper.loop.durationText
                color: ZemtrioTheme.paperInk
                font.family: ZemtrioTheme.monospace
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
        Item {
            id: track
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Text {
                visible: Looper.segments.count === 0
                width: parent.width
                height: 52
                verticalAlignment: Text.AlignVCenter
                text: "Chord analysis appears after recording"
                color: ZemtrioTheme.paperSoft
                font.pixelSize: 12
            }
            Row {
                Repeater {
                    model: Looper.segments
                    delegate: Rectangle {
                        id: segment
                        required property string segmentID
                        required property string name
                        required property string roman
                        required property real share
                        required property int index
                        objectName: "segment" + index
                        width: track.width * share
                        height: 52
                        color: ZemtrioTheme.paperRaised
                        Accessible.role: Accessible.Button
                        Accessible.name: name
                        Accessible.description: "Correct detected chord"
                        Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: ZemtrioTheme.withOpacity(ZemtrioTheme.ink, 0.35) }
                        Column {
                            anchors.centerIn: parent
                            Text { anchors.horizontalCenter: parent.horizontalCenter; text: segment.name; color: ZemtrioTheme.ink; font.pixelSize: 15; font.bold: true }
                            Text { anchors.horizontalCenter: parent.horizontalCenter; text: segment.roman; color: ZemtrioTheme.ink; font.family: ZemtrioTheme.monospace; font.pixelSize: 9; font.weight: Font.DemiBold }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: correction.offer(segment.segmentID, segment.name)
                        }
                    }
                }
            }
            Rectangle {
                objectName: "playhead"
                x: track.width * Math.min(Looper.playheadShare, 1)
                width: 2
                height: 64
                color: ZemtrioTheme.record
            }
        }
    }

    // The name typed lives on the popup: its content is made only when it first opens.
    Popup {
        id: correction
        property string segmentID: ""
        property string typedName: ""
        function offer(chosenID, chosenName) {
            correction.segmentID = chosenID
            correction.typedName = chosenName
            correction.open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 16
        width: 320
        background: Rectangle { color: ZemtrioTheme.paper; radius: 12; border.width: ZemtrioTheme.hairline; border.color: ZemtrioTheme.ink }
        contentItem: ColumnLayout {
            spacing: 10
            Text { Layout.alignment: Qt.AlignHCenter; text: "Correct chord"; color: ZemtrioTheme.ink; font.pixelSize: 17; font.bold: true }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: "Corrections update the analysis only; the original MIDI remains unchanged."
                color: ZemtrioTheme.inkSoft
                font.pixelSize: 13
            }
            TextField {
                objectName: "correctedName"
                Layout.fillWidth: true
                placeholderText: "Chord name"
                text: correction.typedName
                onTextChanged: correction.typedName = text
            }
            RowLayout {
                Layout.fillWidth: true
                InkButton { Layout.fillWidth: true; text: "Cancel"; font.pixelSize: 15; onClicked: correction.close() }
                InkButton {
                    objectName: "saveCorrection"
                    Layout.fillWidth: true
                    selected: true
                    text: "Save"
                    font.pixelSize: 15
                    onClicked: {
                        Looper.updateChordSegment(correction.segmentID, correction.typedName)
                        correction.close()
                    }
                }
            }
        }
    }
}
