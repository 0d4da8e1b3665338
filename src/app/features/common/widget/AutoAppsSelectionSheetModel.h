#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <memory>

#include "core/async/Subscription.h"
#include "core/model/AppProxyMode.h"
#include "features/common/widget/BottomSheetModel.h"

namespace velqor {

class ProviderContainer;
class Translations;

// The automatic app-selection sheet of one per-application list: a switch
// (automatic selection is on while a region is stored), replaced by a busy
// indicator while a list operation runs; while on, the update interval
// (a slider of eight stops) and "Perform now" / "Reset to default". It only
// calls the list's operations (through the busy flag) and shows the
// preferences; it never computes a selection itself.
class AutoAppsSelectionSheetModel : public BottomSheetModel {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool autoSelectionOn READ autoSelectionOn NOTIFY stateChanged)
    // The slider's stop, 0..7.
    Q_PROPERTY(int intervalStop READ intervalStop NOTIFY stateChanged)
    // The stored interval in days.
    Q_PROPERTY(double interval READ interval NOTIFY stateChanged)
    // The interval to the nearest whole number of days.
    Q_PROPERTY(int intervalDays READ intervalDays NOTIFY stateChanged)
    // "1 day", "4 days".
    Q_PROPERTY(QString intervalLabel READ intervalLabel NOTIFY stateChanged)

  public:
    AutoAppsSelectionSheetModel(ProviderContainer& container, AppProxyMode mode,
                                std::shared_ptr<const Translations> translations);
    ~AutoAppsSelectionSheetModel() override;

    AppProxyMode mode() const { return mode_; }
    bool busy() const { return busy_; }
    bool autoSelectionOn() const { return autoSelectionOn_; }
    int intervalStop() const;
    double interval() const { return interval_; }
    int intervalDays() const;
    QString intervalLabel() const;

    QUrl componentUrl() const override {
        return QUrl(
            QStringLiteral("qrc:/Velqor/App/features/common/widget/AutoAppsSelectionModal.qml"));
    }

    // After the sheet's first frame: with automatic selection off, runs one
    // selection (once per opening).
    Q_INVOKABLE void viewReady();
    // The switch: on runs a selection; off clears the automatic marks and
    // then closes the sheet.
    Q_INVOKABLE void setSwitch(bool on);
    // Stores the exact value of slider stop `k`.
    Q_INVOKABLE void setIntervalStop(int k);
    Q_INVOKABLE void performNow();
    Q_INVOKABLE void resetToDefault();

  signals:
    void stateChanged();

  private:
    enum class Operation { apply, clear, revert };
    // Runs a list operation under the busy flag; closes the sheet after a
    // clear, if it is still open.
    void run(Operation operation);
    static QCoro::Task<void> runOperation(QPointer<ProviderContainer> container, AppProxyMode mode,
                                          Operation operation,
                                          QPointer<AutoAppsSelectionSheetModel> sheet);

    QPointer<ProviderContainer> container_;
    AppProxyMode mode_;
    std::shared_ptr<const Translations> translations_;
    Subscription busySubscription_;
    Subscription regionSubscription_;
    Subscription intervalSubscription_;
    Subscription memberSubscription_;
    bool busy_ = false;
    bool autoSelectionOn_ = false;
    double interval_ = 1.0;
    bool openingRunDone_ = false;
};

}  // namespace velqor
