/*
 * Shows dialog models as QML popups and shares ownership of each model while its popup is open.
 * present() builds the popup, records it in open_ under the model's address and opens it; the
 * model's finished signal then leads to close(), which drops the entry.
 */
#include "features/common/widget/DialogHost.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <algorithm>

#include "core/logger/Logger.h"
#include "core/router/RootNavKey.h"
#include "features/common/widget/DialogModel.h"

namespace velqor {

DialogHost::DialogHost(QQuickItem* parent) : QQuickItem(parent) {}

DialogHost::~DialogHost() {
    // Another host may have registered since, so only this host's own registration is withdrawn.
    if (navKey_ && navKey_->currentElement() == this) {
        navKey_->setCurrentElement(nullptr);
    }
    // Emptying open_ first means that close(), triggered by each dismiss() below, finds no entry
    // and cannot disturb this loop.
    auto open = std::move(open_);
    for (auto& [model, entry] : open) {
        delete entry.popup.data();
        entry.model->dismiss();
    }
}

QObject* DialogHost::navKey() const {
    return navKey_;
}

void DialogHost::setNavKey(QObject* key) {
    auto* navKey = qobject_cast<RootNavKey*>(key);
    if (navKey_ == navKey) {
        return;
    }
    if (navKey_ && navKey_->currentElement() == this) {
        navKey_->setCurrentElement(nullptr);
    }
    navKey_ = navKey;
    emit navKeyChanged();
    // While QML is still setting properties, registration waits for componentComplete().
    if (isComponentComplete()) {
        registerWithKey();
    }
}

void DialogHost::componentComplete() {
    QQuickItem::componentComplete();
    registerWithKey();
}

void DialogHost::registerWithKey() {
    if (navKey_) {
        navKey_->setCurrentElement(this);
    }
}

void DialogHost::present(std::shared_ptr<DialogModel> model) {
    QQmlEngine* engine = qmlEngine(this);
    if (!engine) {
        model->dismiss();
        return;
    }
    // The shared pointer owns the model; without this the QML engine could claim the parentless
    // object and garbage-collect it.
    QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
    QQmlComponent component(engine, model->componentUrl());
    QObject* popup = component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model.get())},
         {QStringLiteral("parent"), QVariant::fromValue<QQuickItem*>(this)}},
        qmlContext(this));
    if (!popup) {
        Logger::named(QStringLiteral("DialogHost"))
            .error(QStringLiteral("dialog view failed: %1").arg(component.errorString()));
        model->dismiss();
        return;
    }
    QQmlEngine::setObjectOwnership(popup, QQmlEngine::CppOwnership);
    DialogModel* key = model.get();
    open_.emplace(key, Open{model, popup, nextOrder_++});
    connect(key, &DialogModel::finished, this, [this, key] { close(key); });
    // The model may have finished before the connection was made, and its signal is not emitted
    // twice.
    if (key->isFinished()) {
        close(key);
        return;
    }
    QMetaObject::invokeMethod(popup, "open");
}

void DialogHost::close(DialogModel* model) {
    const auto found = open_.find(model);
    if (found == open_.end()) {
        return;
    }
    // Moved out so the model outlives the erase, since this runs inside its own signal.
    auto entry = std::move(found->second);
    open_.erase(found);
    if (entry.popup) {
        // The popup's own close handler calls dismiss(), which does nothing
        // on a finished model.
        QMetaObject::invokeMethod(entry.popup, "close");
        // Deferred, as the call may come from one of the popup's own handlers.
        entry.popup->deleteLater();
    }
}

QList<QObject*> DialogHost::openDialogs() const {
    std::vector<const Open*> entries;
    for (const auto& [model, entry] : open_) {
        entries.push_back(&entry);
    }
    // The map is sorted by model address, which says nothing about age.
    std::sort(entries.begin(), entries.end(),
              [](const Open* a, const Open* b) { return a->order < b->order; });
    QList<QObject*> popups;
    for (const auto* entry : entries) {
        popups << entry->popup.data();
    }
    return popups;
}

}  // namespace velqor
