#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

namespace velqor {

// The root view's look carried to the window itself, so that every popup
// (dialogs, bottom sheets, the drawer, menus, tool tips) shows it: popups
// live in the window's overlay, outside the item tree, and take the Material
// style from the window and their font from the style's defaults. The
// Material theme and colours go onto the window; each popup that appears in
// the overlay gets the font family, the kept letter case, the layout
// direction and the popup background, and follows their changes while it is open.
//
//   WindowLook { overlay: Overlay.overlay; dark: Theme.dark; ... }
class WindowLook : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* overlay READ overlay WRITE setOverlay NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary WRITE setPrimary NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY changed)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY changed)
    Q_PROPERTY(QColor foreground READ foreground WRITE setForeground NOTIFY changed)
    // The background of the popups (unset: the window's background).
    Q_PROPERTY(QColor popupBackground READ popupBackground WRITE setPopupBackground NOTIFY changed)
    // Tool tips' box and text (unset: those of the popups): a tool tip
    // stands out from the page it is over.
    Q_PROPERTY(
        QColor toolTipBackground READ toolTipBackground WRITE setToolTipBackground NOTIFY changed)
    Q_PROPERTY(
        QColor toolTipForeground READ toolTipForeground WRITE setToolTipForeground NOTIFY changed)
    // Empty: the application's default family.
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY changed)
    Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY changed)

  public:
    explicit WindowLook(QQuickItem* parent = nullptr);

    QQuickItem* overlay() const { return overlay_; }
    void setOverlay(QQuickItem* overlay);
    bool dark() const { return dark_; }
    void setDark(bool dark);
    QColor primary() const { return primary_; }
    void setPrimary(const QColor& color);
    QColor accent() const { return accent_; }
    void setAccent(const QColor& color);
    QColor background() const { return background_; }
    void setBackground(const QColor& color);
    QColor foreground() const { return foreground_; }
    void setForeground(const QColor& color);
    QColor popupBackground() const { return popupBackground_; }
    void setPopupBackground(const QColor& color);
    QColor toolTipBackground() const { return toolTipBackground_; }
    void setToolTipBackground(const QColor& color);
    QColor toolTipForeground() const { return toolTipForeground_; }
    void setToolTipForeground(const QColor& color);
    QString fontFamily() const { return fontFamily_; }
    void setFontFamily(const QString& family);
    bool rightToLeft() const { return rightToLeft_; }
    void setRightToLeft(bool rightToLeft);

  signals:
    void changed();

  protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

  private:
    // Sets one of the look's settings and applies the look again if it changed.
    template <typename T>
    void assign(T& field, const T& value);
    void refresh();
    void applyToWindow();
    void applyToPopups();
    void applyToPopup(QQuickItem* popupItem);

    QPointer<QQuickItem> overlay_;
    QMetaObject::Connection overlayChildren_;
    bool dark_ = false;
    QColor primary_;
    QColor accent_;
    QColor background_;
    QColor foreground_;
    QColor popupBackground_;
    QColor toolTipBackground_;
    QColor toolTipForeground_;
    QString fontFamily_;
    bool rightToLeft_ = false;
};

}  // namespace velqor
