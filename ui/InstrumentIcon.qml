import QtQuick

// The icon of an instrument: piano keys, or the ukulele glyph.
Item {
    property string instrument: "piano"
    property color color: ZemtrioTheme.ink
    implicitWidth: 22
    implicitHeight: 22
    Accessible.ignored: true

    SymbolIcon {
        visible: parent.instrument === "piano"
        anchors.centerIn: parent
        width: 18
        height: 18
        symbol: "pianokeys"
        color: parent.color
    }
    UkuleleGlyph {
        visible: parent.instrument === "ukulele"
        anchors.fill: parent
        color: parent.color
    }
}
