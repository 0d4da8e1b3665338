/*
 * Holds the state of one settings row and runs its taps and toggles as coroutines. The setters
 * share a single changed() signal and emit it only when a value really differs, so a listener may
 * write the same state again without causing a redraw. tap() and toggle() start the awaitable
 * versions detached, and those check the enabled flag before calling the overridable hooks. A
 * toggle leaves the checked flag alone: the switch moves only once setChecked() is called.
 */
#include "features/settings/widget/PreferenceTile.h"

#include "core/async/FireAndForget.h"

namespace velqor {

PreferenceTile::PreferenceTile(QString kind, QString title, QString icon, QObject* parent)
    : QObject(parent), kind_(std::move(kind)), title_(std::move(title)), icon_(std::move(icon)) {}

void PreferenceTile::setSubtitle(QString subtitle, bool isError) {
    if (subtitle_ == subtitle && subtitleIsError_ == isError) {
        return;
    }
    subtitle_ = std::move(subtitle);
    subtitleIsError_ = isError;
    emit changed();
}

void PreferenceTile::setIcon(QString icon) {
    if (icon_ != icon) {
        icon_ = std::move(icon);
        emit changed();
    }
}

void PreferenceTile::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        emit changed();
    }
}

void PreferenceTile::setChecked(bool checked) {
    if (checked_ != checked) {
        checked_ = checked;
        emit changed();
    }
}

void PreferenceTile::setBusy(bool busy) {
    if (busy_ != busy) {
        busy_ = busy;
        emit changed();
    }
}

void PreferenceTile::tap() {
    fireAndForget(tapAsync(), "settings tile");
}

void PreferenceTile::toggle(bool on) {
    fireAndForget(toggleAsync(on), "settings switch");
}

// The flag is tested once, at the start, so disabling the row later does not stop an action that
// is already running.
QCoro::Task<void> PreferenceTile::tapAsync() {
    if (!enabled_) {
        co_return;
    }
    co_await onTap();
}

QCoro::Task<void> PreferenceTile::toggleAsync(bool on) {
    if (!enabled_) {
        co_return;
    }
    co_await onToggle(on);
}

QCoro::Task<void> PreferenceTile::onTap() {
    co_return;
}

QCoro::Task<void> PreferenceTile::onToggle(bool) {
    co_return;
}

}  // namespace velqor
