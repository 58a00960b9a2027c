pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zemtrio

// The loop's layers: each can be muted, and swiped away (the base layer takes the whole loop with it).
Rectangle {
    id: layers
    implicitHeight: rows.implicitHeight
    radius: 8
    color: ZemtrioTheme.ink
    border.width: ZemtrioTheme.hairline
    border.color: ZemtrioTheme.withOpacity(ZemtrioTheme.paperSoft, 0.35)
    clip: true

    Column {
        id: rows
        width: parent.width
        Repeater {
            model: Looper.layers
            delegate: SwipeToDeleteRow {
                id: row
                required name
                required property string layerID
                required property string events
                required property bool hasAudio
                required property bool muted
                required property bool isBase
                required property int index
                readonly property color foreground: muted ? ZemtrioTheme.paperSoft : ZemtrioTheme.paperInk
                objectName: "layer" + index
                width: rows.width
                implicitHeight: 58
                actionWidth: 74
                onDeleteRequested: Looper.deleteLayerOrLoop(layerID)
                Rectangle {
                    width: parent.width
                    height: parent.height
                    color: row.isBase ? ZemtrioTheme.inkRaised : ZemtrioTheme.ink
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        spacing: 10
                        SymbolIcon { Layout.preferredWidth: 18; Layout.preferredHeight: 18; symbol: "line.3.horizontal"; color: ZemtrioTheme.paperSoft }
                        Column {
                            Layout.fillWidth: true
                            Text { text: row.name; color: row.foreground; font.pixelSize: 12; font.weight: Font.DemiBold }
                            Row {
                                spacing: 6
                                Text { text: row.events; color: ZemtrioTheme.paperSoft; font.pixelSize: 10 }
                                Text {
                                    visible: row.hasAudio
                                    text: "STEREO AUDIO"
                                    color: ZemtrioTheme.tape
                                    font.pixelSize: 8
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                        Item {
                            objectName: "mute" + row.index
                            Layout.preferredWidth: 44
                            Layout.preferredHeight: 44
                            Accessible.role: Accessible.Button
                            Accessible.name: (row.muted ? "Unmute " : "Mute ") + row.name
                            SymbolIcon {
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                symbol: row.muted ? "speaker.slash.fill" : "speaker.wave.2.fill"
                                color: row.foreground
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: Looper.toggleMute(row.layerID)
                            }
                            HoverToolTip { text: row.muted ? "Unmute" : "Mute" }
                        }
                    }
                    Rectangle {
                        visible: row.index < Looper.layers.count - 1
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: ZemtrioTheme.hairline
                        color: ZemtrioTheme.withOpacity(ZemtrioTheme.paperSoft, 0.25)
                    }
                }
            }
        }
    }
}
