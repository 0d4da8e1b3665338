import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// The add-profile sheet: the progress of an add while one runs, else the
// manual form or the options. The options page keeps its own fixed height
// (it cannot be dragged); a given link is added by the model after the
// first frame, and the model closes the sheet when an add succeeds.
AppBottomSheet {
    id: sheet
    readonly property bool adding: model ? model.adding : false
    readonly property bool manual: model ? model.manual : false

    draggable: false
    onOpened: Qt.callLater(() => { if (sheet.model) sheet.model.viewReady() })

    contentItem: Loader {
        objectName: "addProfileContent"
        sourceComponent: sheet.adding ? loadingPage : sheet.manual ? manualPage : optionsPage
    }

    Component {
        id: loadingPage
        ProfileLoading { model: sheet.model }
    }
    Component {
        id: manualPage
        AddProfileManual { model: sheet.model }
    }
    Component {
        id: optionsPage
        AddProfileOptions {
            model: sheet.model
            // The whole sheet is the options' height: the content takes
            // what the top padding leaves.
            implicitHeight: (sheet.model ? sheet.model.optionsHeight(sheet.width, sheet.model.freeOn) : 0)
                            - sheet.topPadding
        }
    }
}
