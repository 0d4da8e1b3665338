#include "bootstrap/RootViewLoader.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include "bootstrap/Bootstrap.h"
#include "core/async/FireAndForget.h"
#include "core/region/FirstRunRoutine.h"
#include "core/state/ProviderContainer.h"
#include "features/window/widget/WindowWrapper.h"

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
    engine->setOutputWarningsToStandardError(false);
    connect(engine, &QQmlEngine::warnings, this, [](const QList<QQmlError>& warnings) {
        for (const auto& warning : warnings) {
            Bootstrap::logFrameworkError(warning.toString());
        }
    });
    container_.exposeTo(*engine);

    QPointer<RootViewLoader> self(this);
    wrapper_ =
        std::make_unique<WindowWrapper>(container_, [self] { return self && self->hasContent(); });
    firstFrame_ = connect(window_, &QQuickWindow::frameSwapped, this, &RootViewLoader::onFirstFrame,
                          Qt::QueuedConnection);
    window_->setSource(rootComponent());
}

void RootViewLoader::unmount() {
    disconnect(firstFrame_);
    wrapper_.reset();
    if (window_ && !window_->source().isEmpty()) {
        window_->setSource(QUrl());
    }
}

bool RootViewLoader::hasContent() const {
    return window_ && window_->rootObject() != nullptr;
}

void RootViewLoader::onFirstFrame() {
    if (firstFrameSeen_) {
        return;
    }
    firstFrameSeen_ = true;
    disconnect(firstFrame_);
    if (wrapper_) {
        wrapper_->onFirstFrame();
    }
    fireAndForget(FirstRunRoutine::run(&container_), "first-run choice");
}

}  // namespace velqor
