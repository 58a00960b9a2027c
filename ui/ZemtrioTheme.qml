pragma Singleton
import QtQuick

// The colours every view draws with, and the width of one physical pixel (set by the window).
QtObject {
    readonly property color paper: Qt.rgba(0.925, 0.886, 0.812, 1)
    readonly property color paperRaised: Qt.rgba(0.878, 0.831, 0.729, 1)
    readonly property color ink: Qt.rgba(0.157, 0.141, 0.114, 1)
    readonly property color inkRaised: Qt.rgba(0.212, 0.192, 0.165, 1)
    readonly property color inkSoft: Qt.rgba(0.341, 0.310, 0.259, 1)
    readonly property color paperInk: Qt.rgba(0.925, 0.890, 0.824, 1)
    readonly property color paperSoft: Qt.rgba(0.725, 0.678, 0.596, 1)
    readonly property color tape: Qt.rgba(0.804, 0.416, 0.200, 1)
    readonly property color tapeDeep: Qt.rgba(0.643, 0.322, 0.122, 1)
    readonly property color record: Qt.rgba(0.714, 0.227, 0.173, 1)
    readonly property color ivory: Qt.rgba(0.969, 0.945, 0.902, 1)
    readonly property color keyBlack: Qt.rgba(0.173, 0.157, 0.125, 1)
    readonly property color fretWire: Qt.rgba(0.259, 0.235, 0.200, 1)
    property real hairline: 1
    readonly property string monospace: "DejaVu Sans Mono"

    function withOpacity(colour, opacity) {
        return Qt.rgba(colour.r, colour.g, colour.b, opacity)
    }
}
