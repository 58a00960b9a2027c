import QtQuick
import Zemtrio

// The 88 keys, A0 to C8, scrolling sideways: what is pressed in tape, chord tones marked, names on the keys that
// matter. It opens at middle C and follows new chords out of view.
Item {
    id: view
    property real whiteWidth: 42
    // The learn screen's deck by default; the looper's dock gives its own.
    property var keys: Model.deck.pianoKeys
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
            model: view.keys.length
            delegate: Item {
                id: key
                required property int index
                readonly property var face: view.keys[index]
                readonly property bool black: face.black
                readonly property bool marked: face.pressed || face.chordTone
                objectName: "pianoKey" + face.midi
                x: face.x * view.whiteWidth
                z: black ? 1 : 0
                width: face.width * view.whiteWidth
                height: black ? viewport.height * 0.62 : viewport.height
                Accessible.role: Accessible.Button
                Accessible.name: face.accessibleName
                Accessible.description: face.accessibleValue
                Accessible.onPressAction: Model.tapKey(face.midi)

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
                    color: key.black ? (key.face.pressed ? ZemtrioTheme.tapeDeep
                                                         : key.face.chordTone ? ZemtrioTheme.inkSoft : ZemtrioTheme.keyBlack)
                                     : (key.face.pressed ? ZemtrioTheme.tape
                                                         : key.face.chordTone ? ZemtrioTheme.paperRaised : ZemtrioTheme.ivory)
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
                Column {
                    visible: key.marked
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: key.black ? 6 : 7
                    spacing: 2
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: key.face.name
                        color: key.black || key.face.pressed ? ZemtrioTheme.paperInk : ZemtrioTheme.inkSoft
                        font.family: ZemtrioTheme.monospace
                        font.pixelSize: key.black ? 7 : 9
                        font.weight: Font.DemiBold
                    }
                    Text {
                        visible: key.face.degree !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: key.face.degree
                        color: key.black || key.face.pressed ? ZemtrioTheme.paperInk : ZemtrioTheme.inkSoft
                        font.family: ZemtrioTheme.monospace
                        font.pixelSize: key.black ? 7 : 8
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: Model.tapKey(key.face.midi)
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
        const middleC = view.keys[60 - 21]
        viewport.contentX = Math.min(middleC.x * view.whiteWidth, Math.max(0, viewport.contentWidth - viewport.width))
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
