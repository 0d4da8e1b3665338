/*
 * Puts the root view into a Quick window and takes it out again. mount() sets up the engine first,
 * so that warnings from loading the root component are already caught, then creates the wrapper,
 * the two services and the root view built from them. unmount() takes these down in an order that
 * respects their dependencies, and the destructor calls it too, so it has to cope with parts that
 * are already gone. The window is not owned and may disappear first, hence the checks of its
 * pointer.
 */
#include "bootstrap/RootViewLoader.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include "bootstrap/Bootstrap.h"
#include "core/async/FireAndForget.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/router/RootNavKey.h"
#include "core/state/ProviderContainer.h"
#include "features/app/data/GuiAppLifecycle.h"
#include "features/app/widget/RootView.h"
#include "features/window/widget/WindowWrapper.h"
#include "platform/appearance/PaletteSystemAppearance.h"

namespace velqor {

RootViewLoader::RootViewLoader(QQuickView* window, ProviderContainer& container, QObject* parent)
    : QObject(parent), window_(window), container_(container) {}

RootViewLoader::~RootViewLoader() {
    unmount();
}

void RootViewLoader::mount() {
    if (!window_) {
        return;
    }
    QQmlEngine* engine = window_->engine();
    engine->addImportPath(QStringLiteral("qrc:/"));
    // The handler connected below logs the warnings; with the engine's own output left on, each
    // would also go to standard error.
    engine->setOutputWarningsToStandardError(false);
    connect(engine, &QQmlEngine::warnings, this, [](const QList<QQmlError>& warnings) {
        for (const auto& warning : warnings) {
            Bootstrap::logFrameworkError(warning.toString());
        }
    });

    // The wrapper keeps this callback. With a guarded pointer it answers false once the loader is
    // destroyed.
    QPointer<RootViewLoader> self(this);
    wrapper_ =
        std::make_unique<WindowWrapper>(container_, [self] { return self && self->hasContent(); });
    // With a threaded render loop frameSwapped is emitted on the render thread. The queued
    // connection brings the call to the loader's own thread.
    firstFrame_ = connect(window_, &QQuickWindow::frameSwapped, this, &RootViewLoader::onFirstFrame,
                          Qt::QueuedConnection);
    appearance_ = std::make_unique<platform::PaletteSystemAppearance>();
    lifecycle_ = std::make_unique<GuiAppLifecycle>();
    rootView_ = std::make_unique<RootView>(RootView::Services{
        .container = container_, .appearance = *appearance_, .lifecycle = *lifecycle_});
    rootView_->setNotificationController(
        container_.read(inAppNotificationControllerProvider).get());
    rootView_->mount(*window_);
}

void RootViewLoader::unmount() {
    // Clearing the source destroys the QML objects while the root view and its services still
    // exist. The root view then goes before the lifecycle and the appearance, because it was built
    // from them.
    disconnect(firstFrame_);
    wrapper_.reset();
    if (window_ && !window_->source().isEmpty()) {
        window_->setSource(QUrl());
    }
    rootView_.reset();
    lifecycle_.reset();
    appearance_.reset();
}

bool RootViewLoader::hasContent() const {
    // The root navigator's element is what dialogs open on.
    return window_ && window_->rootObject() != nullptr &&
           container_.notifier(rootNavKeyProvider).hasElement();
}

void RootViewLoader::onFirstFrame() {
    // Disconnecting does not recall calls already queued, so a second frame swapped in the
    // meantime can still arrive here; the flag stops it.
    if (firstFrameSeen_) {
        return;
    }
    firstFrameSeen_ = true;
    disconnect(firstFrame_);
    // Null when a queued call arrives after unmount().
    if (wrapper_) {
        wrapper_->onFirstFrame();
    }
}

}  // namespace velqor
