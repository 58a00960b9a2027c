pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemtrio

// A drop-down in the app's paper and ink: the value elided in the box (a long style or device name keeps its start),
// a chevron, and a list of whole names.
ComboBox {
    id: box
    // Names the options for tests and accessibility tools: optionName + index.
    property string optionName: ""
    focusPolicy: Qt.NoFocus
    implicitWidth: 200
    implicitHeight: 36
    font.pixelSize: 14
    // The longest option's width, so that the list shows every name whole.
    readonly property real widestOption: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            optionMetrics.text = textAt(i)
            widest = Math.max(widest, optionMetrics.advanceWidth)
        }
        return widest
    }

    TextMetrics {
        id: optionMetrics
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    background: Rectangle {
        radius: 7
        color: box.pressed ? ZemtrioTheme.paperRaised : ZemtrioTheme.paper
        border.width: ZemtrioTheme.hairline
        border.color: ZemtrioTheme.inkSoft
    }
    contentItem: Text {
        objectName: box.objectName + "_value"
        leftPadding: 10
        rightPadding: box.indicator.width + 12
        text: box.displayText
        color: box.enabled ? ZemtrioTheme.ink : ZemtrioTheme.inkSoft
        font: box.font
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: SymbolIcon {
        x: box.width - width - 10
        y: (box.height - height) / 2
        width: 14
        height: 14
        symbol: "chevron.down"
        color: ZemtrioTheme.inkSoft
    }
    delegate: ItemDelegate {
        id: option
        required property int index
        required property string modelData
        objectName: box.optionName === "" ? "" : box.optionName + index
        width: box.popup.width
        highlighted: box.highlightedIndex === index
        background: Rectangle { color: option.highlighted ? ZemtrioTheme.paperRaised : "transparent" }
        contentItem: Text {
            text: option.modelData
            color: ZemtrioTheme.ink
            font.pixelSize: 14
            font.weight: box.currentIndex === option.index ? Font.DemiBold : Font.Normal
            elide: Text.ElideMiddle
            verticalAlignment: Text.AlignVCenter
        }
    }
    // As wide as the names need, opening leftwards from the box's right edge (boxes sit at a form's trailing edge).
    popup.width: Math.min(Math.max(width, widestOption + 28), 420)
    popup.x: width - popup.width
    popup.background: Rectangle {
        radius: 7
        color: ZemtrioTheme.paper
        border.width: ZemtrioTheme.hairline
        border.color: ZemtrioTheme.inkSoft
    }
}
