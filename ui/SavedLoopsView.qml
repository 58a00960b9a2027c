pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zemtrio

// The saved loops: a click opens one in the looper; a swipe right offers Duplicate and Export, a swipe left Delete.
Flickable {
    contentHeight: content.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 0

        ColumnLayout {
            visible: Model.savedLoops.count === 0
            Layout.fillWidth: true
            Layout.topMargin: 60
            spacing: 8
            SymbolIcon { Layout.alignment: Qt.AlignHCenter; Layout.preferredWidth: 36; Layout.preferredHeight: 36; symbol: "repeat"; color: ZemtrioTheme.paperSoft }
            Text { Layout.alignment: Qt.AlignHCenter; text: "No saved loops"; color: ZemtrioTheme.paperInk; font.pixelSize: 18; font.bold: true }
            Text { Layout.alignment: Qt.AlignHCenter; text: "Record and save a loop first."; color: ZemtrioTheme.paperSoft; font.pixelSize: 14 }
        }

        // A loop opened over one the looper holds unsaved: asked before the looper's is replaced.
        ReplaceLoopQuestion {
            objectName: "replaceLoopQuestion"
            visible: Model.frame.loopAwaitingConfirmation !== ""
            Layout.fillWidth: true
            Layout.margins: 16
        }

        Repeater {
            model: Model.savedLoops
            delegate: LoopRow {
                required property int index
                objectName: "savedLoop" + index
                Layout.fillWidth: true
            }
        }
    }
}
