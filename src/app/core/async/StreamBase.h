#pragma once

#include <QObject>

namespace velqor {

// The untyped part of Stream<T>: a QObject (so that values posted from other
// threads arrive through its thread's event loop) with the listener count
// and the closed state. See Stream.h.
class StreamBase : public QObject {
    Q_OBJECT

  public:
    bool isClosed() const { return closed_; }
    int listenerCount() const { return listenerCount_; }

  signals:
    // The number of listeners changed (a producer may stop when it is 0).
    void listenerCountChanged(int count);

  protected:
    explicit StreamBase(QObject* parent = nullptr) : QObject(parent) {}

    void markClosed() { closed_ = true; }
    void setListenerCount(int count) {
        if (count != listenerCount_) {
            listenerCount_ = count;
            emit listenerCountChanged(count);
        }
    }

  private:
    bool closed_ = false;
    int listenerCount_ = 0;
};

}  // namespace velqor
