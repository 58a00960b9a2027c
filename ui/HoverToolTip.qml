import QtQuick
import QtQuick.Controls
import Zemtrio

// The name of an icon button, shown under it once the pointer has rested on it for a moment. It goes when the
// pointer leaves or presses, and comes back only after the pointer has left and come again. Placed over the button
// it names, filling it; it takes no press from it.
Item {
    id: tip
    property string text: ""
    // How long the pointer rests before the name shows.
    readonly property int delay: 600
    // How much of that it has rested, 0 to 1.
    property real rested: 0

    anchors.fill: parent

    HoverHandler {
        onHoveredChanged: {
            rest.stop()
            tip.rested = 0
            if (hovered) rest.start()
        }
    }
    PointHandler {
        acceptedButtons: Qt.AllButtons
        onActiveChanged: if (active) {
            rest.stop()
            tip.rested = 0
        }
    }
    // A number animation, not a pause: pauses alone run on a timer of their own, animations on the window's clock.
    NumberAnimation {
        id: rest
        target: tip
        property: "rested"
        from: 0
        to: 1
        duration: tip.delay
    }

    ToolTip {
        parent: tip
        visible: tip.rested === 1 && tip.text !== ""
        x: (tip.width - width) / 2
        y: tip.height + 4
        text: tip.text
        contentItem: Text {
            objectName: "toolTipText"
            text: tip.text
            color: ZemtrioTheme.paperInk
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        background: Rectangle {
            radius: 5
            color: ZemtrioTheme.ink
            border.width: ZemtrioTheme.hairline
            border.color: ZemtrioTheme.withOpacity(ZemtrioTheme.paperSoft, 0.5)
        }
    }
}
