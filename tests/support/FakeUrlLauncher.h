#pragma once

#include <QList>
#include <QUrl>
#include <stdexcept>

#include "platform/launcher/UrlLauncher.h"

namespace velqor::testing {

// Answers as told and records what it was asked to open.
class FakeUrlLauncher : public platform::UrlLauncher {
  public:
    bool canLaunch(const QUrl& url) override {
        if (throwOnCanLaunch) {
            throw std::runtime_error("launcher failed");
        }
        return canLaunchAnswer;
    }
    bool launch(const QUrl& url) override {
        launched << url;
        return launchAnswer;
    }

    bool canLaunchAnswer = true;
    bool launchAnswer = true;
    bool throwOnCanLaunch = false;
    QList<QUrl> launched;
};

}  // namespace velqor::testing
