/*
 * Logs the offered paths as one list per call and returns `answer`, or throws when `throwOnShare`
 * is set.
 */
#pragma once

#include <QList>
#include <QStringList>
#include <stdexcept>

#include "platform/share/ShareService.h"

namespace velqor::testing {

// Answers a set result and records every offer.
class FakeShareService : public platform::ShareService {
  public:
    platform::ShareResult shareFiles(const QStringList& paths) override {
        // This check comes before the logging, so an offer that throws leaves no entry in
        // `offers`.
        if (throwOnShare) {
            throw std::runtime_error("share failed");
        }
        offers << paths;
        return answer;
    }

    platform::ShareResult answer{platform::ShareStatus::success, QStringLiteral("success")};
    bool throwOnShare = false;
    QList<QStringList> offers;
};

}  // namespace velqor::testing
