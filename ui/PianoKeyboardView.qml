pragma ComponentBehavior: Bound
import QtQuick
import Zemtrio

// The 88 keys, A0 to C8, scrolling sideways: what is pressed in tape, chord tones marked, names on the keys that
// matter and, when shown, degrees on every key of the scale. It opens at middle C and follows new chords out of view.
Item {
    id: view
    // 42 points a white key, wider where the window is wider than the 52 white keys: the keyboard fills it.
    property real whiteWidth: Math.max(42, width / whiteCount)
    // The learn screen's deck by default; the looper's dock gives its own.
    property ViewListModel keys: Model.pianoKeys
    readonly property int whiteCount: 52
    Accessible.role: Accessible.Grouping
    Accessible.name: "Piano keyboard"
    clip: true

    Rectangle {
        anchors.fill: parent
        color: ZemtrioTheme.ink
    }

    Flickable {
        id: viewport
        objectName: "pianoViewport"
        anchors.fill: parent
        contentWidth: view.whiteCount * view.whiteWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds

        Repeater {
            id: keyItems
            model: view.keys
            delegate: Item {
                id: key
                required property int midi
                required property bool black
                required property real leftEdge
                required property real span
                required property bool pressed
                required property bool chordTone
                required property string name
                required property string degree
                required property string accessibleName
                required property string accessibleValue
                objectName: "pianoKey" + midi
                x: leftEdge * view.whiteWidth
                z: black ? 1 : 0
                width: span * view.whiteWidth
                height: black ? viewport.height * 0.62 : viewport.height
                Accessible.role: Accessible.Button
                Accessible.name: accessibleName
                Accessible.description: accessibleValue
                Accessible.onPressAction: Model.tapOnScreenKey(midi)

                Rectangle {
                    visible: key.black
                    x: 1
                    y: 3
                    width: parent.width
                    height: parent.height
                    radius: 2
                    color: Qt.rgba(0, 0, 0, 0.35)
                }
                Rectangle {
                    anchors.fill: parent
                    color: key.black ? (key.pressed ? ZemtrioTheme.tapeDeep
                                                    : key.chordTone ? ZemtrioTheme.inkSoft : ZemtrioTheme.keyBlack)
                                     : (key.pressed ? ZemtrioTheme.tape
                                                    : key.chordTone ? ZemtrioTheme.paperRaised : ZemtrioTheme.ivory)
                }
                Rectangle {
                    visible: !key.black
                    anchors.right: parent.right
                    width: ZemtrioTheme.hairline
                    height: parent.height
                    color: ZemtrioTheme.withOpacity(ZemtrioTheme.ink, 0.55)
                }
                Rectangle {
                    visible: key.black
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 7
                    color: Qt.rgba(0, 0, 0, 0.32)
                }
                // The name on a marked key, and the degree on every key of the scale when degrees are shown: large
                // enough to read, and narrow enough for a black key.
                Column {
                    id: labels
                    readonly property color ink: key.black || key.pressed ? ZemtrioTheme.paperInk : ZemtrioTheme.inkSoft
                    visible: key.name !== "" || key.degree !== ""
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: key.black ? 6 : 7
                    spacing: 2
                    Text {
                        objectName: "pianoKeyName" + key.midi
                        visible: key.name !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: key.name
                        color: labels.ink
                        font.family: ZemtrioTheme.monospace
                        font.pixelSize: key.black ? 11 : 12
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "pianoKeyDegree" + key.midi
                        visible: key.degree !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: key.degree
                        color: labels.ink
                        font.family: ZemtrioTheme.monospace
                        font.pixelSize: 11
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: Model.tapOnScreenKey(key.midi)
                }
            }
        }
    }

    NumberAnimation {
        id: follow
        target: viewport
        property: "contentX"
        duration: 220
        easing.type: Easing.OutQuad
    }

    // Middle C at the leading edge when the keyboard first appears.
    function showMiddleC() {
        const middleC = keyItems.itemAt(60 - 21)
        viewport.contentX = Math.min(middleC.x, Math.max(0, viewport.contentWidth - viewport.width))
    }
    onWidthChanged: if (!shown && width > 0) { shown = true; showMiddleC() }
    property bool shown: false

    Connections {
        target: Model
        // New notes to follow: when any of them is out of view (6 points of margin), the white key nearest their
        // middle comes to the centre.
        function onFollowRequested(left, right, centre) {
            if (viewport.width <= 0 || !view.visible) return
            const leftEdge = left * view.whiteWidth - viewport.contentX
            const rightEdge = right * view.whiteWidth - viewport.contentX
            if (leftEdge >= 6 && rightEdge <= viewport.width - 6) return
            const target = centre * view.whiteWidth - viewport.width / 2
            follow.to = Math.max(0, Math.min(target, viewport.contentWidth - viewport.width))
            follow.restart()
        }
    }
}
