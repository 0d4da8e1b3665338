#pragma once

#include <QApplication>

namespace velqor::host {

// The process's application object. An exception that escapes an event
// handler is caught here and handed to the platform error hook instead of
// ending the process.
class VelqorApplication : public QApplication {
    Q_OBJECT
  public:
    VelqorApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velqor::host
