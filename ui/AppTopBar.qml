import QtQuick
import QtQuick.Layouts
import Zemtrio

// The bar over every workspace: the title, then the tool buttons (instrument, chord mode, loop, library, saved,
// settings) as icons.
Rectangle {
    id: bar
    readonly property bool inLooper: Model.frame.workspace === "looper"
    readonly property string instrument: Model.frame.instrument
    // A phone's width: the buttons close up, so that the title keeps its whole name beside seven of them.
    readonly property bool narrow: width < 440

    color: ZemtrioTheme.paper
    implicitHeight: row.implicitHeight + 16

    component ToolButton: Item {
        id: tool
        property bool selected: false
        property string accessibleName: ""
        // Symbols at 18 points; the instrument icons keep their 22-point frame.
        property real iconSize: 18
        default property alias icon: holder.data
        readonly property color foreground: selected ? ZemtrioTheme.paperInk : ZemtrioTheme.ink
        signal clicked()
        // A right click or a long press, for a button with more to offer.
        signal menuRequested()
        // Closer up in the bar's row at a phone's width (see `narrow`).
        implicitWidth: parent && parent.width < 420 ? 32 : 36
        implicitHeight: 40
        Accessible.role: Accessible.Button
        Accessible.name: accessibleName
        Accessible.checkable: true
        Accessible.checked: selected
        Accessible.onPressAction: tool.clicked()
        Rectangle {
            anchors.fill: parent
            radius: 7
            color: tool.selected ? ZemtrioTheme.tape : "transparent"
        }
        Item {
            id: holder
            objectName: "toolIcon"
            anchors.centerIn: parent
            width: tool.iconSize
            height: tool.iconSize
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: mouse => mouse.button === Qt.RightButton ? tool.menuRequested() : tool.clicked()
            onPressAndHold: tool.menuRequested()
        }
        HoverToolTip { text: tool.accessibleName }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: bar.narrow ? 10 : 12
        anchors.rightMargin: bar.narrow ? 8 : 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: bar.narrow ? 3 : 7

        Text {
            objectName: "appTitle"
            text: "ZEMTRIO"
            Accessible.role: Accessible.Heading
            Accessible.name: text
            color: ZemtrioTheme.ink
            font.pixelSize: 21
            font.weight: Font.Black
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 15
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
        }
        Item { Layout.fillWidth: true }

        ToolButton {
            id: instrumentSwitch
            objectName: "instrumentSwitch"
            iconSize: 22
            visible: !bar.inLooper
            accessibleName: bar.instrument === "piano" ? "Switch to ukulele" : "Switch to piano"
            onClicked: Model.toggleInstrument()
            InstrumentIcon {
                anchors.fill: parent
                instrument: bar.instrument === "piano" ? "ukulele" : "piano"
                color: instrumentSwitch.foreground
            }
        }
        ToolButton {
            id: chordModeButton
            objectName: "chordModeButton"
            iconSize: 22
            selected: !bar.inLooper
            accessibleName: "Chord mode"
            onClicked: Model.toggleChordModeSelector()
            InstrumentIcon {
                anchors.fill: parent
                instrument: bar.instrument
                color: chordModeButton.foreground
            }
        }
        ToolButton {
            id: loopButton
            objectName: "loopButton"
            visible: Model.frame.canLoop
            selected: bar.inLooper
            accessibleName: "Loop"
            onClicked: Model.toggleLooper()
            SymbolIcon { anchors.fill: parent; symbol: "repeat"; color: loopButton.foreground }
        }
        // What was just played, kept as a loop; its menu keeps a longer stretch.
        ToolButton {
            id: keepButton
            objectName: "keepButton"
            visible: Model.frame.canLoop && Model.settings.keepWhatIPlay
            accessibleName: "Keep that"
            onClicked: Model.keepThat(0)
            onMenuRequested: keepMenu.open()
            SymbolIcon { anchors.fill: parent; symbol: "clock.arrow.circlepath"; color: keepButton.foreground }
            KeepMenu {
                id: keepMenu
                y: keepButton.height + 4
                x: keepButton.width - width
            }
        }
        ToolButton {
            id: libraryButton
            objectName: "libraryButton"
            accessibleName: "Library"
            onClicked: Model.setPresentedSheet("library")
            SymbolIcon { anchors.fill: parent; symbol: "books.vertical"; color: libraryButton.foreground }
        }
        ToolButton {
            id: savedButton
            objectName: "savedButton"
            accessibleName: bar.inLooper ? "Saved loops" : "Saved"
            onClicked: Model.openSavedSheet()
            SymbolIcon { anchors.fill: parent; symbol: "folder"; color: savedButton.foreground }
        }
        ToolButton {
            id: settingsButton
            objectName: "settingsButton"
            accessibleName: "Settings"
            onClicked: Model.setPresentedSheet("settings")
            SymbolIcon { anchors.fill: parent; symbol: "gearshape"; color: settingsButton.foreground }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: ZemtrioTheme.withOpacity(ZemtrioTheme.ink, 0.36)
    }
}
