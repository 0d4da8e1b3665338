#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>

#include "core/async/Subscription.h"

namespace velqor {

class ProviderContainer;

// The root view's update prompt: watches updatePromptProvider while it
// lives and hands each configuration to the prompt, which asks at most once
// per start.
class UpdatePromptModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

  public:
    explicit UpdatePromptModel(QObject* parent = nullptr);
    ~UpdatePromptModel() override;

    void attach(ProviderContainer& container);

    void classBegin() override {}
    void componentComplete() override;

  private:
    Subscription config_;
};

}  // namespace velqor
