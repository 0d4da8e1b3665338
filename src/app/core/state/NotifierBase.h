#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace velqor {

class ProviderContainer;
class Ref;
struct BuildScope;
struct ProviderElement;

// The QObject behind every holder in a container. Derive from Notifier<T>,
// AsyncNotifier<T> or StreamNotifier<T>, not from this class. QML binds to a
// notifier's Q_PROPERTYs (NOTIFY stateChanged) and calls its Q_INVOKABLEs.
// The container owns every notifier (QML never does).
class NotifierBase : public QObject {
    Q_OBJECT

  public:
    ~NotifierBase() override;

    // The declared name of the holder this notifier serves.
    QString holderName() const;

  signals:
    // The state changed (after the container's observers saw it).
    void stateChanged();

  protected:
    NotifierBase();

    // The handle of the current build: watch, read and listen to other
    // holders, register onDispose callbacks, invalidateSelf. A rebuild starts
    // a new one; take ref() afresh after every co_await.
    Ref ref() const;

    // For StateHolder: tells the container that the state changed.
    // `newValueRound`: the change replaces the asynchronous value (holders
    // that await it must start again), as opposed to delivering it.
    void notifyChange(const void* previous, const void* next, bool newValueRound,
                      const std::function<QString()>& previousText,
                      const std::function<QString()>& nextText);
    // Whether the container has announced this holder (its first build ended).
    bool isMounted() const;
    // The state settled after a change (pending futures may complete now).
    virtual void settle() {}
    // The container is about to delete this notifier.
    virtual void willDispose() {}

  private:
    friend class ProviderContainer;

    virtual void runBuild() = 0;
    // After a rebuild: compare with the state before it and notify once.
    virtual void finishBuild(bool announce) = 0;
    virtual QString describeState() const = 0;

    ProviderContainer* container_ = nullptr;
    ProviderElement* element_ = nullptr;
    std::shared_ptr<BuildScope> scope_;
};

}  // namespace velqor
