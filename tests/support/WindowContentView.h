#pragma once

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include "core/localization/Strings.h"
#include "core/state/ProviderContainer.h"
#include "features/common/widget/DialogHost.h"
#include "support/EventLoop.h"
#include "support/FindObject.h"

namespace velqor::testing {

// The window's content as the root view places it, cut down to what the
// keyboard shortcuts and the dialogs need: the shortcut layer around a text
// field ("textField"), a button counting its presses ("button") and the
// dialog host, which is the root navigator's element. Offscreen, in a
// QQuickView of its own.
class WindowContentView {
  public:
    explicit WindowContentView(ProviderContainer& container) {
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        container.exposeTo(*view.engine());
        view.rootContext()->setContextProperty(QStringLiteral("Strings"), &strings);
        QFile file(dir.filePath(QStringLiteral("Content.qml")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(kContent);
        }
    }

    // Loads and shows the content; the first error when it does not load.
    QString load() {
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(640, 480);
        view.setSource(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Content.qml"))));
        if (view.status() != QQuickView::Ready) {
            return view.errors().value(0).toString();
        }
        view.show();
        view.requestActivate();
        processEventsUntil([this] { return view.isExposed(); }, 2000);
        return {};
    }

    QQuickItem* item(const QString& name) {
        return findObject<QQuickItem>(view.rootObject(), name);
    }
    DialogHost* host() { return findObject<DialogHost>(view.rootObject(), "dialogHost"); }
    QList<QObject*> openDialogs() { return host() ? host()->openDialogs() : QList<QObject*>{}; }
    // The model of the newest open dialog, as `M`.
    template <class M>
    M* lastModel() {
        const auto open = openDialogs();
        return open.isEmpty() ? nullptr
                              : qobject_cast<M*>(open.back()->property("model").value<QObject*>());
    }

    QTemporaryDir dir;
    Strings strings;
    QQuickView view;

  private:
    static constexpr const char* kContent = R"qml(
import QtQuick
import QtQuick.Controls.Material
import Velqor.App

ShortcutWrapper {
    HolderSubscription {
        id: navKeyHolder
        holder: "rootNavKeyProvider"
    }
    Column {
        TextField {
            objectName: "textField"
            width: 300
        }
        Button {
            objectName: "button"
            property int presses: 0
            text: "Press"
            onClicked: presses += 1
        }
    }
    DialogHost {
        objectName: "dialogHost"
        anchors.fill: parent
        navKey: navKeyHolder.notifier
    }
}
)qml";
};

}  // namespace velqor::testing
