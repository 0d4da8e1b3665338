/*
 * Logs tray calls in order and stores the icon, tooltip and menu last accepted. The three setters
 * log first and then check `failure`, so a refused call still appears in `calls` while the stored
 * value stays as it was. Events run the other way: the test calls emitEvent, which passes each
 * registered listener to a callback.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/tray/TrayManager.h"

namespace velqor::testing {

// A tray that keeps what it was given and records every call in `calls`:
// "icon <path>", "tooltip <text>", "menu", "popUp", "message <title>: <text>",
// "destroy". `failure`
// makes setIcon, setToolTip and setContextMenu fail with that text.
class FakeTrayManager : public platform::TrayManager {
  public:
    bool isAvailable() const override { return available; }
    tl::expected<void, QString> setIcon(const QString& path) override {
        calls << QStringLiteral("icon ") + path;
        if (failure) {
            return tl::make_unexpected(*failure);
        }
        icon = path;
        return {};
    }
    tl::expected<void, QString> setToolTip(const QString& text) override {
        calls << QStringLiteral("tooltip ") + text;
        if (failure) {
            return tl::make_unexpected(*failure);
        }
        toolTip = text;
        return {};
    }
    tl::expected<void, QString> setContextMenu(
        const std::vector<platform::TrayMenuItem>& items) override {
        calls << QStringLiteral("menu");
        if (failure) {
            return tl::make_unexpected(*failure);
        }
        menu = items;
        return {};
    }
    void popUpContextMenu() override { calls << QStringLiteral("popUp"); }
    void showMessage(const QString& title, const QString& message) override {
        calls << QStringLiteral("message ") + title + QStringLiteral(": ") + message;
    }
    void addListener(platform::TrayListener* listener) override {
        ++addListenerCalls;
        // The pointer is not owned, so a listener must be removed before it is destroyed. Adding
        // one twice delivers each event to it twice.
        listeners.push_back(listener);
    }
    void removeListener(platform::TrayListener* listener) override {
        // Drops every occurrence of the pointer and does nothing when it is not registered.
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
    void destroy() override {
        calls << QStringLiteral("destroy");
        // Only the call is recorded; the icon, menu and listeners stay in place and can still be
        // inspected afterwards.
        ++destroyCalls;
    }

    // Delivers a click to every listener.
    template <typename F>
    void emitEvent(F callback) {
        // Looping over a copy lets a callback add or remove listeners without invalidating the
        // iteration. One removed midway is still called in this round, so it must still be alive,
        // and one added waits for the next event.
        const auto copy = listeners;
        for (auto* listener : copy) {
            callback(listener);
        }
    }
    // The menu item of `key`, searched through the submenus.
    std::optional<platform::TrayMenuItem> item(const QString& key) const { return find(menu, key); }

    // Only isAvailable reads this; the setters still succeed when it is false.
    bool available = true;
    int destroyCalls = 0;
    int addListenerCalls = 0;
    QStringList calls;
    QString icon;
    QString toolTip;
    std::vector<platform::TrayMenuItem> menu;
    std::optional<QString> failure;
    std::vector<platform::TrayListener*> listeners;

  private:
    // Searches depth first, each entry before its submenu: for A holding B, followed by C, the
    // order is A, B, C. The first match wins when keys repeat, and the caller gets a copy of the
    // item.
    static std::optional<platform::TrayMenuItem> find(
        const std::vector<platform::TrayMenuItem>& items, const QString& key) {
        for (const auto& entry : items) {
            if (entry.key == key) {
                return entry;
            }
            if (auto inner = find(entry.submenu, key)) {
                return inner;
            }
        }
        return std::nullopt;
    }
};

}  // namespace velqor::testing
