pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zemtrio

// The progression templates, major then minor: a click applies one in the current key.
Flickable {
    contentHeight: sections.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    component Section: ColumnLayout {
        id: section
        property string title: ""
        property ViewListModel templates
        Layout.fillWidth: true
        spacing: 0
        TechnicalLabel { text: section.title; color: ZemtrioTheme.paperSoft; Layout.bottomMargin: 4 }
        Repeater {
            model: section.templates
            delegate: SheetRow {
                id: entry
                required property string templateID
                required property string name
                required property string roman
                objectName: "template_" + templateID
                Layout.fillWidth: true
                Accessible.name: name
                onClicked: Model.applyTemplate(templateID)
                Text { text: entry.name; color: ZemtrioTheme.paperInk; font.pixelSize: 16; font.weight: Font.DemiBold }
                Text {
                    text: entry.roman
                    color: ZemtrioTheme.paperInk
                    font.family: ZemtrioTheme.monospace
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    ColumnLayout {
        id: sections
        width: parent.width
        spacing: 14
        Section { title: "Major"; templates: Model.majorTemplates }
        Section { title: "Minor"; templates: Model.minorTemplates }
    }
}
