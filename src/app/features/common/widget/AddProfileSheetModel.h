#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/async/Subscription.h"
#include "features/common/widget/BottomSheetModel.h"

namespace velqor {

class ProviderContainer;
class Translations;

// The add-profile sheet: the options page (clipboard, manual form, free
// section, help), the manual form, or the progress of an add. It reaches
// the add-profile holders and holds them while it is open; it keeps no rule
// of its own beyond what the view needs to bind to. Given a link, it adds
// it by itself 200 ms after its first frame (once, and only when no add ran
// then). It closes after the frame in which an add succeeded.
class AddProfileSheetModel : public BottomSheetModel {
    Q_OBJECT
    // An add runs: the progress view replaces the pages.
    Q_PROPERTY(bool adding READ adding NOTIFY stateChanged)
    // The manual form instead of the options.
    Q_PROPERTY(bool manual READ manual NOTIFY stateChanged)
    Q_PROPERTY(bool freeOn READ freeOn NOTIFY stateChanged)
    // The free section: "loading", "failed" or "empty".
    Q_PROPERTY(QString freeStatus READ freeStatus NOTIFY stateChanged)
    // The mobile width class: smaller icons on the big buttons.
    Q_PROPERTY(bool mobile READ mobile NOTIFY stateChanged)

  public:
    AddProfileSheetModel(ProviderContainer& container, std::optional<QString> url,
                         std::shared_ptr<const Translations> translations);
    ~AddProfileSheetModel() override;

    const std::optional<QString>& url() const { return url_; }
    bool adding() const { return adding_; }
    bool manual() const { return manual_; }
    bool freeOn() const { return freeOn_; }
    QString freeStatus() const { return freeStatus_; }
    bool mobile() const { return mobile_; }

    QUrl componentUrl() const override {
        return QUrl(QStringLiteral("qrc:/Velqor/App/features/common/widget/AddProfileModal.qml"));
    }

    // The side of a big button for the sheet's width W: (W - 64) / 3.
    static double buttonSizeFor(double width);
    // The options page's height: the button side + 84, + 180 with the free
    // switch on.
    static double optionsHeightFor(double width, bool freeOn);
    Q_INVOKABLE double buttonSize(double width) const { return buttonSizeFor(width); }
    Q_INVOKABLE double optionsHeight(double width, bool freeOn) const {
        return optionsHeightFor(width, freeOn);
    }

    // After the sheet's first frame: schedules the add of the given link.
    Q_INVOKABLE void viewReady();
    // Another link for the open sheet: it takes the place of the given one.
    // The sheet goes back to its options, an add that runs is cancelled (as
    // its Cancel button does), and the new link is added as a link given at
    // opening is, 200 ms after (once the sheet is up).
    void replaceLink(const QString& url);
    // Adds what the clipboard holds ("" when it holds no text).
    Q_INVOKABLE void addFromClipboard();
    Q_INVOKABLE void goManual();
    Q_INVOKABLE void goOptions();
    Q_INVOKABLE void setFreeSwitch(bool on);
    // The dialog that explains how to get a first profile.
    Q_INVOKABLE void showHelp();
    // Cancel in the progress view: resets the add holder.
    Q_INVOKABLE void cancelAdd();
    // The manual form's field errors: {"nameError", "urlError"}, each empty
    // when the field passes.
    Q_INVOKABLE QVariantMap manualErrors(const QString& name, const QString& url) const;
    // The manual form's add, once its fields passed: the trimmed link, and
    // the override of the name, the switch and the slider's value.
    Q_INVOKABLE void addManual(const QString& name, const QString& url, bool disableAutoUpdate,
                               double sliderValue);
    // "Auto", "5 hours", "1 day 6 hours" for the slider's value.
    Q_INVOKABLE QString intervalText(double sliderValue) const;

    Q_INVOKABLE void close() { finish(std::nullopt); }

  signals:
    void stateChanged();

  private:
    void followFreeList(bool on);
    void scheduleSelfAdd(bool addRanAtFirstFrame);
    void addText(const QString& text);

    QPointer<ProviderContainer> container_;
    std::optional<QString> url_;
    std::shared_ptr<const Translations> translations_;
    Subscription addSubscription_;
    Subscription pageSubscription_;
    Subscription freeSwitchSubscription_;
    Subscription freeListSubscription_;
    Subscription breakpointSubscription_;
    Subscription selfAdd_;
    bool adding_ = false;
    bool manual_ = false;
    bool freeOn_ = false;
    QString freeStatus_ = QStringLiteral("loading");
    bool mobile_ = false;
    bool viewReady_ = false;
};

}  // namespace velqor
