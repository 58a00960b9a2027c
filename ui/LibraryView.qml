import QtQuick
import QtQuick.Layouts
import Zemtrio

// The progression templates, major then minor: a click applies one in the current key.
Flickable {
    contentHeight: sections.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: sections
        width: parent.width
        spacing: 14
        Repeater {
            model: Model.sheet.sections || []
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 0
                TechnicalLabel { text: modelData.title; color: ZemtrioTheme.paperSoft; Layout.bottomMargin: 4 }
                Repeater {
                    model: modelData.templates
                    delegate: SheetRow {
                        required property var modelData
                        objectName: "template_" + modelData.id
                        Layout.fillWidth: true
                        Accessible.name: modelData.name
                        onClicked: Model.applyTemplate(modelData.id)
                        Text { text: modelData.name; color: ZemtrioTheme.paperInk; font.pixelSize: 16; font.weight: Font.DemiBold }
                        Text {
                            text: modelData.roman
                            color: ZemtrioTheme.paperInk
                            font.family: ZemtrioTheme.monospace
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
