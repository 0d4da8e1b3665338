/*
 * Routes Qt's messages through one static handler to the newest capture, `active`; debug and info
 * messages are dropped.
 */
#include "support/MessageCapture.h"

namespace velqor::testing {

namespace {
MessageCapture* active = nullptr;
}

MessageCapture::MessageCapture() : outer_(active) {
    active = this;
    previous_ = qInstallMessageHandler(&MessageCapture::handle);
}

MessageCapture::~MessageCapture() {
    // Each capture restores what it found, so captures must end in reverse order of creation.
    qInstallMessageHandler(previous_);
    active = outer_;
}

void MessageCapture::handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (active != nullptr && type != QtDebugMsg && type != QtInfoMsg) {
        active->warnings_ << message;
    }
}

}  // namespace velqor::testing
