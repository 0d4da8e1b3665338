#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace velqor {

// One row of a settings page as its QML delegate draws it: the kind of row
// ("value", "choice", "switch", "action" or "link"), the icon (a Material
// icon name), the title, the subtitle and, for a switch, whether it is on.
// A disabled row ignores taps and toggles. Subclasses decide what a tap or a
// toggle does.
class PreferenceTile : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool subtitleIsError READ subtitleIsError NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY changed)
    Q_PROPERTY(bool checked READ isChecked NOTIFY changed)
    Q_PROPERTY(bool busy READ isBusy NOTIFY changed)

  public:
    PreferenceTile(QString kind, QString title, QString icon, QObject* parent = nullptr);

    QString kind() const { return kind_; }
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    bool subtitleIsError() const { return subtitleIsError_; }
    QString icon() const { return icon_; }
    bool isEnabled() const { return enabled_; }
    bool isChecked() const { return checked_; }
    bool isBusy() const { return busy_; }

    void setSubtitle(QString subtitle, bool isError = false);
    void setIcon(QString icon);
    void setEnabled(bool enabled);
    void setChecked(bool checked);
    void setBusy(bool busy);

    // What the view calls; runs detached. Nothing while disabled.
    Q_INVOKABLE void tap();
    Q_INVOKABLE void toggle(bool on);

    // The same, awaitable.
    QCoro::Task<void> tapAsync();
    QCoro::Task<void> toggleAsync(bool on);

  signals:
    void changed();

  protected:
    virtual QCoro::Task<void> onTap();
    virtual QCoro::Task<void> onToggle(bool on);

  private:
    QString kind_;
    QString title_;
    QString subtitle_;
    bool subtitleIsError_ = false;
    QString icon_;
    bool enabled_ = true;
    bool checked_ = false;
    bool busy_ = false;
};

}  // namespace velqor
