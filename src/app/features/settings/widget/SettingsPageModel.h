#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "core/async/Subscription.h"
#include "core/widget/PageModel.h"

namespace velqor {

class ProviderContainer;

// The settings page: its three sections, the reset of the core options and
// the message bar at the bottom of the page that confirms a reset for 4 s.
class SettingsPageModel : public PageModel {
    Q_OBJECT
    QML_ELEMENT
    // One map per section: title, icon, location.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(QString messageText READ messageText NOTIFY messageChanged)
    Q_PROPERTY(bool messageVisible READ messageVisible NOTIFY messageChanged)

  public:
    static constexpr std::chrono::milliseconds kMessageDuration{4000};

    explicit SettingsPageModel(QObject* parent = nullptr);
    ~SettingsPageModel() override;

    QVariantList sections() const;
    QString messageText() const { return messageText_; }
    bool messageVisible() const { return messageVisible_; }
    // How many message bars were shown (each hides the one before it).
    int messagesShown() const { return messagesShown_; }

    // Goes to a section's location (a go, not a push).
    Q_INVOKABLE void open(int index);
    // Pops when the router can, otherwise goes home.
    Q_INVOKABLE void back();
    // Resets the core options, then shows "Settings reset to defaults"
    // (only while the page is still there).
    Q_INVOKABLE void reset();
    QCoro::Task<void> resetAsync();
    // Hides the message bar.
    Q_INVOKABLE void hideMessage();

  signals:
    void sectionsChanged();
    void messageChanged();

  protected:
    void onAttach(ProviderContainer& container) override;

  private:
    void showMessage(const QString& text);

    QVariantList sections_;
    QString messageText_;
    bool messageVisible_ = false;
    int messagesShown_ = 0;
    Subscription hideTimer_;
};

}  // namespace velqor
