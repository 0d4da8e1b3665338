/*
 * Ties a page's view model to a provider container: QML completion finds the container, attaching
 * stores it and lets the subclass subscribe, and the subscriptions stay in the model until the
 * next attach or its end. Back navigation goes through the same container, and a failed
 * subscription ends in the page's empty state.
 */
#include "core/widget/PageModel.h"

#include "core/error/AnyError.h"
#include "core/localization/TranslationsProvider.h"
#include "core/logger/Logger.h"
#include "core/router/AppRouterProvider.h"

namespace velqor {

PageModel::PageModel(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

PageModel::~PageModel() = default;

void PageModel::componentComplete() {
    if (auto* container = ProviderContainer::of(this)) {
        attach(*container);
    }
}

void PageModel::attach(ProviderContainer& container) {
    // Must be set before onAttach, because follow reads the stored container.
    container_ = &container;
    // Without this, attaching again would leave the earlier callbacks running beside the new ones.
    subscriptions_.clear();
    onAttach(container);
}

void PageModel::goBack(const QString& fallbackRoute) {
    if (!container_) {
        return;
    }
    auto& router = container_->notifier(appRouterProvider);
    if (router.canPop()) {
        router.pop();
    } else {
        router.goNamed(fallbackRoute);
    }
}

void PageModel::followTranslations(
    std::function<void(std::shared_ptr<const Translations>)> callback) {
    follow(translationsProvider,
           [callback = std::move(callback)](
               const auto&, const AsyncValue<std::shared_ptr<const Translations>>& next) {
               // States without a value, and a null translations pointer, are skipped, so the
               // callback can dereference what it gets.
               if (next.hasValue() && *next.value()) {
                   callback(*next.value());
               }
           });
}

void PageModel::cannotFollow(const std::exception_ptr& error) {
    const auto failure = AnyError::fromException(error);
    Logger::named(name_).warning(QStringLiteral("cannot follow a holder: %1").arg(failure.text),
                                 failure);
    showEmpty();
}

}  // namespace velqor
