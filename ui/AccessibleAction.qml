import QtQuick

// An action of a row that a gesture reveals (a swipe), offered to assistive technology as a button of the row's
// own: it draws nothing and takes no pointer.
Item {
    id: action
    property string name: ""
    signal triggered()

    anchors.fill: parent
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: action.triggered()
}
