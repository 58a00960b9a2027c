import QtQuick
import QtQuick.Controls

// A switch in the app's colours whose knob sits where its value is from the first frame: the stock one slides
// into place each time a sheet opens.
Switch {
    id: control
    focusPolicy: Qt.NoFocus
    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? ZemtrioTheme.tape : ZemtrioTheme.paperSoft
        opacity: control.enabled ? 1 : 0.45
        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            y: 2
            width: parent.height - 4
            height: width
            radius: width / 2
            color: ZemtrioTheme.ivory
            border.color: control.checked ? ZemtrioTheme.tapeDeep : ZemtrioTheme.inkSoft
            border.width: 1
        }
    }
}
