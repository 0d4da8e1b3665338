#pragma once

#include <QObject>
#include <QUrl>
#include <any>
#include <optional>

namespace velqor {

// The C++ side of one open dialog: what its view shows and the operations
// its buttons call. A dialog closes once, with a result or none (dismissed
// by Escape or a click outside: dismiss()). The presenter hands the result
// to whoever awaits the dialog.
class DialogModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool finished READ isFinished NOTIFY finished)

  public:
    // The QML file of the dialog's view.
    virtual QUrl componentUrl() const = 0;

    bool isFinished() const { return finished_; }
    const std::optional<std::any>& result() const { return result_; }

    // Closes without a result (the barrier, Escape, a view that goes away).
    Q_INVOKABLE void dismiss() { finish(std::nullopt); }

  signals:
    void finished();

  protected:
    // Closes with `result`; later calls do nothing.
    void finish(std::optional<std::any> result) {
        if (finished_) {
            return;
        }
        finished_ = true;
        if (result) {
            result_.emplace(std::move(*result));
        }
        emit finished();
    }

  private:
    bool finished_ = false;
    std::optional<std::any> result_;
};

}  // namespace velqor
