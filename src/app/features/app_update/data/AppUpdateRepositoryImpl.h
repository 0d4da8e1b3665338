#pragma once

#include <QUrl>
#include <memory>

#include "core/http_client/AppHttpClient.h"
#include "core/logger/InfraLogger.h"
#include "features/app_update/data/AppUpdateRepository.h"

namespace velqor {

// Reads the release list of the product's repository from the code-hosting
// service's REST API: GET <api>/repos/<owner>/<name>/releases through the
// shared HTTP client. The list (newest first) is walked in order and each
// element parsed only when reached; the first one that is not a pre-release
// is the answer, elements after it are never read.
//
// With an empty owner or name the feed is not configured: the answer is a
// failure and no request is sent.
class AppUpdateRepositoryImpl : public AppUpdateRepository,
                                private InfraLogger<AppUpdateRepositoryImpl> {
  public:
    using InfraLogger::logger;

    AppUpdateRepositoryImpl(std::shared_ptr<AppHttpClient> client, QUrl apiBase, QString owner,
                            QString name);

    // The address of the release list; empty when the feed is not configured.
    QUrl releasesUrl() const;

    QCoro::Task<tl::expected<RemoteVersionEntity, AppUpdateFailure>> getLatestVersion() override;

  private:
    std::shared_ptr<AppHttpClient> client_;
    QUrl apiBase_;
    QString owner_;
    QString name_;
};

}  // namespace velqor
