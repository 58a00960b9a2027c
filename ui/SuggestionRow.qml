pragma ComponentBehavior: Bound
import QtQuick
import Zemtrio

// The next chords the suggestion engine proposes, best first: a first tap previews one, a second adds it.
Flickable {
    id: row
    implicitHeight: 48
    contentWidth: chords.width + 24
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    interactive: contentWidth > width
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: chords
        x: 12
        spacing: 7
        Repeater {
            model: Model.suggestions
            delegate: DeckButton {
                id: suggestion
                required property string name
                required property string roman
                required property bool previewed
                required property int index
                objectName: "suggestion" + index
                height: 48
                width: Math.max(56, label.implicitWidth + 24)
                selected: previewed
                accessibleName: name
                accessibleHint: previewed ? "Adds this chord" : "Previews this chord"
                onClicked: Model.tapSuggestion(index)
                Column {
                    id: label
                    spacing: 2
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: suggestion.name
                        color: suggestion.foreground
                        font.pixelSize: 18
                        font.bold: true
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: suggestion.roman
                        color: suggestion.foreground
                        font.family: ZemtrioTheme.monospace
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }
}
