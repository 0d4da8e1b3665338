#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velqor {

// One entry of an AdaptiveMenu. An item with sub-items (even an empty list)
// is a submenu; one without is a plain entry, disabled when it has no action.
// Immutable. Two items are equal when their titles, icons and actions are
// equal and they hold the same sub-item list object: actions and lists are
// compared by identity, not by content.
class AdaptiveMenuItem {
  public:
    using Action = std::shared_ptr<const std::function<void()>>;
    using Items = std::shared_ptr<const QList<AdaptiveMenuItem>>;

    explicit AdaptiveMenuItem(QString title, std::optional<QString> icon = std::nullopt,
                              Action onTap = nullptr, Items subItems = nullptr)
        : title_(std::move(title)),
          icon_(std::move(icon)),
          onTap_(std::move(onTap)),
          subItems_(std::move(subItems)) {}

    static Action action(std::function<void()> f) {
        return std::make_shared<const std::function<void()>>(std::move(f));
    }
    static Items items(QList<AdaptiveMenuItem> list) {
        return std::make_shared<const QList<AdaptiveMenuItem>>(std::move(list));
    }

    const QString& title() const { return title_; }
    const std::optional<QString>& icon() const { return icon_; }
    const Action& onTap() const { return onTap_; }
    const Items& subItems() const { return subItems_; }
    bool isSubmenu() const { return subItems_ != nullptr; }

    friend bool operator==(const AdaptiveMenuItem& a, const AdaptiveMenuItem& b) {
        return a.title_ == b.title_ && a.icon_ == b.icon_ && a.onTap_ == b.onTap_ &&
               a.subItems_ == b.subItems_;
    }

  private:
    QString title_;
    std::optional<QString> icon_;
    Action onTap_;
    Items subItems_;
};

inline size_t qHash(const AdaptiveMenuItem& item, size_t seed = 0) {
    return qHashMulti(seed, item.title(), item.icon().value_or(QString()), item.icon().has_value(),
                      item.onTap().get(), item.subItems().get());
}

}  // namespace velqor
