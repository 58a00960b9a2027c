import QtQuick
import QtQuick.Layouts
import Zemtrio

// The looper workspace; its transport and layers are drawn over the keyboard.
ColumnLayout {
    spacing: 0
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true
        TechnicalLabel {
            anchors.centerIn: parent
            text: "Looper"
            color: ZemtrioTheme.inkSoft
        }
    }
    InstrumentDeck {
        Layout.fillWidth: true
    }
}
