#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/async/Subscription.h"
#include "core/state/ProviderContainer.h"

namespace velqor {

class Translations;

// The base of a page's view model (a QML object that follows holders while
// its page is shown):
//
//   class AboutPageModel : public PageModel {
//       Q_OBJECT
//       QML_ELEMENT
//     public:
//       explicit AboutPageModel(QObject* parent = nullptr) : PageModel("AboutPage", parent) {}
//     protected:
//       void onAttach(ProviderContainer& container) override {
//           follow(appInfoProvider, [this](const auto& previous, const auto& next) { ... });
//           followTranslations([this](auto translations) { ... });
//       }
//       void showEmpty() override { ... }  // what the page shows without its data
//   };
//
// When QML completes the object, it attaches to the container of its view
// (ProviderContainer::of); a test calls attach() itself. Attaching drops what
// an earlier attach followed, then runs onAttach. Everything followed is let
// go of with the model.
//
// One failure policy for every page: a holder that cannot be built when it
// is first followed (its build threw, e.g. before the preferences are
// loaded) is logged as a warning on the page's logger ("cannot follow a
// holder: <error>"), left out, and the page shows its empty state
// (showEmpty), so that the view still comes up.
class PageModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)

  public:
    ~PageModel() override;

    // Follows `container` from now on.
    void attach(ProviderContainer& container);

    void classBegin() override {}
    void componentComplete() override;

  protected:
    // `name`: the page's logger.
    PageModel(QString name, QObject* parent);

    // The container attached to; null before attach() and once it is gone.
    ProviderContainer* container() const { return container_.data(); }

    // Back: pops the page when the router can, otherwise goes to the route
    // named `fallbackRoute`; nothing before attach().
    void goBack(const QString& fallbackRoute);

    // Follows the holders of the page; called by attach().
    virtual void onAttach(ProviderContainer& container) = 0;
    // Shows the page without its data; called when a followed holder cannot
    // be built. By default the page keeps what it shows.
    virtual void showEmpty() {}

    // Calls `callback(previous, next)` at once and on every change of the
    // holder's state, as ProviderContainer::listen with fireImmediately.
    template <class P, class F>
    void follow(const P& holder, F&& callback) {
        try {
            subscriptions_.push_back(container_->listen(holder, std::forward<F>(callback), true));
        } catch (...) {
            cannotFollow(std::current_exception());
        }
    }

    // Calls `callback` with the translations (never null) at once when they
    // are loaded, and each time they change.
    void followTranslations(std::function<void(std::shared_ptr<const Translations>)> callback);

  private:
    void cannotFollow(const std::exception_ptr& error);

    QString name_;
    QPointer<ProviderContainer> container_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velqor
