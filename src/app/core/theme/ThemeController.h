#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

#include "core/theme/AppTheme.h"
#include "core/theme/ThemeData.h"

namespace velqor {

// The theme the views show now, for QML (the root view exposes it as
// `Theme`): the light or dark theme of the current AppTheme, picked by its
// mode and, for `system`, by the desktop's preference. The root view maps it
// onto Qt's Material style: `dark` selects Material.Dark, `colors.primary` is
// the primary and accent colour, `pageBackground` the background and
// `colors.onBackground` the foreground; popups take `popupSurface` as their
// background.
class ThemeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root view")
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(velqor::ColorScheme colors READ colors NOTIFY changed)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY changed)
    Q_PROPERTY(QColor popupSurface READ popupSurface NOTIFY changed)
    // Text and icons of disabled rows and buttons, readable on the page and
    // on popups.
    Q_PROPERTY(QColor disabledContent READ disabledContent NOTIFY changed)
    // A switch that is off (AppSwitchIndicator).
    Q_PROPERTY(QColor switchOffHandle READ switchOffHandle NOTIFY changed)
    Q_PROPERTY(QColor switchOffTrack READ switchOffTrack NOTIFY changed)
    Q_PROPERTY(QColor switchOffOutline READ switchOffOutline NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(velqor::ConnectionButtonTheme connectionButton READ connectionButton NOTIFY changed)
    Q_PROPERTY(int transitionDuration READ transitionDuration CONSTANT)

  public:
    explicit ThemeController(QObject* parent = nullptr);

    // Shows `theme`'s light or dark theme; `changed` only when the shown
    // theme differs from the one before.
    void apply(const AppTheme& theme, bool systemPrefersDark);

    const AppTheme& appTheme() const { return appTheme_; }
    const ThemeData& current() const { return current_; }

    bool dark() const { return current_.isDark(); }
    ColorScheme colors() const { return current_.colorScheme; }
    QColor pageBackground() const { return current_.pageBackground; }
    QColor popupSurface() const { return current_.popupSurface; }
    QColor disabledContent() const { return current_.disabledContent; }
    QColor switchOffHandle() const { return current_.switchOffHandle; }
    QColor switchOffTrack() const { return current_.switchOffTrack; }
    QColor switchOffOutline() const { return current_.switchOffOutline; }
    QString fontFamily() const { return current_.fontFamily; }
    ConnectionButtonTheme connectionButton() const { return current_.connectionButton; }
    int transitionDuration() const { return AppTheme::transitionMs; }

  signals:
    void changed();

  private:
    AppTheme appTheme_;
    ThemeData current_;
};

}  // namespace velqor
