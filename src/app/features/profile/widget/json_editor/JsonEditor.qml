import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The JSON editor of the profile details page: a toolbar over the tree of
// rows or the text of the document, in a frame that turns red while the
// text does not parse. Its texts are fixed English texts, and it is laid
// out left to right in every language.
Item {
    id: root

    required property JsonEditorModel editor
    readonly property color themeColor: Theme.colors.primary
    readonly property color onTheme: Theme.colors.onPrimary

    objectName: "jsonEditor"
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    implicitWidth: 480
    implicitHeight: 480

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: frame.border.width
        spacing: 0

        Rectangle {
            objectName: "jsonEditorToolbar"
            Layout.fillWidth: true
            implicitHeight: 44
            color: root.themeColor

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 4
                anchors.bottomMargin: errorLine.visible ? errorLine.height : 0
                spacing: 2

                Label {
                    text: "Config Editor:  "
                    color: root.onTheme
                }

                ToolButton {
                    id: viewButton
                    objectName: "jsonEditorViewButton"
                    font.capitalization: Font.MixedCase
                    text: root.editor.view + " ▾"
                    focusPolicy: Qt.NoFocus
                    Material.foreground: root.onTheme
                    ToolTip.visible: hovered
                    ToolTip.text: "Change editor"
                    onClicked: {
                        viewMenu.entries = [{
                                "kind": "entry",
                                "label": "Tree",
                                "value": "tree",
                                "checked": root.editor.view === "tree"
                            }, {
                                "kind": "entry",
                                "label": "Text",
                                "value": "text",
                                "checked": root.editor.view === "text"
                            }];
                        viewMenu.popup(viewButton, 0, viewButton.height);
                    }
                    JsonEditorMenu {
                        id: viewMenu
                        objectName: "jsonEditorViewMenu"
                        onChosen: value => root.editor.setView(value)
                    }
                }

                Item {
                    Layout.fillWidth: true
                }

                ToolButton {
                    objectName: "jsonEditorFormat"
                    font.capitalization: Font.MixedCase
                    visible: root.editor.view === "text"
                    // Named by its own text: a tool tip would only repeat it.
                    text: "Format"
                    focusPolicy: Qt.NoFocus
                    Material.foreground: root.onTheme
                    onClicked: root.editor.format()
                }

                Label {
                    objectName: "jsonEditorResults"
                    visible: root.editor.view === "tree" && root.editor.resultCount >= 0
                    text: root.editor.resultLabel
                    color: root.onTheme
                }

                JsonEditorSearchField {
                    visible: root.editor.view === "tree"
                    editor: root.editor
                    foreground: root.onTheme
                }

                ToolButton {
                    objectName: "jsonEditorExpandAll"
                    visible: root.editor.view === "tree"
                    text: "⊞"
                    font.pixelSize: 18
                    focusPolicy: Qt.NoFocus
                    Material.foreground: root.onTheme
                    ToolTip.visible: hovered
                    ToolTip.text: "Expand All"
                    onClicked: root.editor.expandAll()
                }

                ToolButton {
                    objectName: "jsonEditorCollapseAll"
                    visible: root.editor.view === "tree"
                    text: "⊟"
                    font.pixelSize: 18
                    focusPolicy: Qt.NoFocus
                    Material.foreground: root.onTheme
                    ToolTip.visible: hovered
                    ToolTip.text: "Collapse All"
                    onClicked: root.editor.collapseAll()
                }

                ToolButton {
                    objectName: "jsonEditorCopy"
                    text: "⧉"
                    font.pixelSize: 18
                    focusPolicy: Qt.NoFocus
                    Material.foreground: root.onTheme
                    ToolTip.visible: hovered
                    ToolTip.text: "Copy"
                    onClicked: root.editor.copy()
                }
            }

            Rectangle {
                id: errorLine
                objectName: "jsonEditorErrorLine"
                visible: root.editor.parseError
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 2
                color: "red"
            }
        }

        // What is wrong with the text and where, while it does not parse.
        Label {
            objectName: "jsonEditorErrorText"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            visible: root.editor.parseError && text !== ""
            text: root.editor.parseErrorText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            color: Theme.colors.error
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: tree
                objectName: "jsonEditorTree"
                anchors.fill: parent
                visible: root.editor.view === "tree"
                clip: true
                model: root.editor
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.AutoFlickIfNeeded
                contentWidth: Math.max(width, 18 * (root.editor.maxDepth + 2) + 900)
                reuseItems: false
                ScrollBar.vertical: ScrollBar {}
                ScrollBar.horizontal: ScrollBar {}
                delegate: JsonEditorRowView {
                    editor: root.editor
                    width: tree.contentWidth
                }

                NumberAnimation {
                    id: scrollAnimation
                    target: tree
                    property: "contentY"
                    duration: 200
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                }

                Connections {
                    target: root.editor
                    function onScrollRequested(y) {
                        const limit = Math.max(0, tree.contentHeight - tree.height);
                        scrollAnimation.to = tree.originY + Math.max(0, Math.min(y, limit));
                        scrollAnimation.restart();
                    }
                }
            }

            ScrollView {
                anchors.fill: parent
                visible: root.editor.view === "text"

                TextArea {
                    id: textArea
                    objectName: "jsonEditorText"

                    property bool replacing: false

                    font.pixelSize: 16
                    font.family: "monospace"
                    textFormat: TextEdit.PlainText
                    verticalAlignment: TextEdit.AlignTop
                    wrapMode: TextEdit.NoWrap
                    readOnly: root.editor.readOnly
                    selectByMouse: true
                    background: null
                    onTextChanged: {
                        if (!replacing)
                            root.editor.parseData(text);
                    }

                    function replace() {
                        replacing = true;
                        text = root.editor.editorText;
                        replacing = false;
                    }

                    Component.onCompleted: replace()

                    Connections {
                        target: root.editor
                        function onEditorTextReplaced() {
                            textArea.replace();
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: frame
        objectName: "jsonEditorFrame"
        anchors.fill: parent
        color: "transparent"
        border.width: root.editor.parseError ? 2 : 1
        border.color: root.editor.parseError ? "red" : root.themeColor
    }
}
