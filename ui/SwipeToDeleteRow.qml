import QtQuick
import Zemtrio

// A row whose content slides left, under a swipe, to reveal a delete action; it rests closed or open.
Item {
    id: row
    property real actionWidth: 74
    property string name: ""
    default property alias content: holder.data
    // Where the content rests (0 or -actionWidth) and the drag in progress.
    property real settledOffset: 0
    property real dragTranslation: 0
    readonly property real offset: Math.max(Math.min(settledOffset + dragTranslation, 0), -actionWidth)
    signal deleteRequested()

    clip: true
    implicitHeight: holder.childrenRect.height

    Rectangle {
        objectName: "swipeDeleteButton"
        anchors.right: parent.right
        width: row.actionWidth
        height: parent.height
        color: ZemtrioTheme.record
        Accessible.role: Accessible.Button
        Accessible.name: "Delete " + row.name
        Accessible.ignored: row.settledOffset === 0
        Accessible.onPressAction: deleteArea.clicked(null)
        SymbolIcon {
            anchors.centerIn: parent
            width: 18
            height: 18
            symbol: "trash.fill"
            color: "white"
        }
        MouseArea {
            id: deleteArea
            anchors.fill: parent
            enabled: row.offset < 0
            onClicked: {
                row.settledOffset = 0
                row.deleteRequested()
            }
        }
    }

    Item {
        id: holder
        x: row.offset
        width: row.width
        height: row.height
        Accessible.role: Accessible.Grouping
        Accessible.name: row.name
        // The swipe's delete for assistive technology, while the delete button itself is out of reach.
        AccessibleAction {
            name: "Delete " + row.name
            Accessible.ignored: row.settledOffset !== 0
            onTriggered: row.deleteRequested()
        }
    }

    DragHandler {
        id: swipe
        target: null
        dragThreshold: 12
        property real lastX: 0
        property real lastY: 0
        onTranslationChanged: {
            lastX = translation.x
            lastY = translation.y
            if (Math.abs(lastX) > Math.abs(lastY)) row.dragTranslation = lastX
        }
        onActiveChanged: {
            if (active) return
            if (Math.abs(lastX) > Math.abs(lastY)) {
                // Where the content would come to rest, carried by its speed.
                const predicted = row.settledOffset + lastX + 0.1 * centroid.velocity.x
                row.settledOffset = predicted < -row.actionWidth / 2 ? -row.actionWidth : 0
            }
            row.dragTranslation = 0
        }
    }
    Behavior on settledOffset { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
}
