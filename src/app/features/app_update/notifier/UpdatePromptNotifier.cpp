/*
 * Downloads a release feed and offers a dialog when it names a newer version. promptOnce() sets
 * the bool state first, then checks the release channel, loads the feed through fetchAppcast(),
 * picks the Linux item and compares versions. A failed download, a missing item or an unreadable
 * version ends without a dialog, and because the state is already set, later calls do not try
 * again.
 */
#include "features/app_update/notifier/UpdatePromptNotifier.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

#include "core/app_info/AppInfoProvider.h"
#include "features/app_update/data/AppcastReader.h"
#include "features/app_update/model/SemanticVersion.h"
#include "features/common/notifier/DialogNotifier.h"

namespace velqor {

namespace {
// The feed's body, or nothing on any failure.
QCoro::Task<QByteArray> fetchAppcast(QUrl url, QString userAgent) {
    // Declared before the reply so that it is destroyed after it. The manager owns its replies as
    // children and would otherwise delete this one before the unique_ptr does so again.
    auto network = std::make_unique<QNetworkAccessManager>();
    network->setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(
        int(std::chrono::milliseconds(UpdatePromptNotifier::kTimeout).count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setMaximumRedirectsAllowed(0);
    std::unique_ptr<QNetworkReply> reply(network->get(request));
    // Stops an oversized body while it is still arriving: abort() finishes the reply with an
    // error, so the check below returns an empty body.
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [raw = reply.get()](qint64 received, qint64) {
                         if (received > AppcastReader::kMaxBytes) {
                             raw->abort();
                         }
                     });
    co_await qCoro(reply.get()).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Under the manual policy a redirect finishes without a network error, so the status has to be
    // compared as well.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        co_return QByteArray();
    }
    // Reads up to one byte past the limit, so a body that is too long stays distinguishable from
    // one that just fits.
    co_return reply->read(AppcastReader::kMaxBytes + 1);
}
}  // namespace

QCoro::Task<void> UpdatePromptNotifier::promptOnce(UpdatePromptConfig config) {
    const auto asked = currentState();
    // An empty address returns before the state is set, so a later configuration with an appcast
    // can still prompt.
    if ((asked && *asked) || config.appcastUrl.isEmpty()) {
        co_return;
    }
    // Set before the first suspension, so a second call made while the feed is loading returns at
    // the check above.
    setState(true);
    QPointer<UpdatePromptNotifier> self(this);
    const Ref ref = this->ref();
    const auto info = ref.read(appInfoProvider);
    // Application info that is not loaded at this point also uses up the prompt, since the state
    // is already true.
    if (!info.hasValue() || info.value()->release != Release::general) {
        co_return;
    }
    const AppInfoEntity app = *info.value();
    const QByteArray feed = co_await fetchAppcast(config.appcastUrl, app.userAgent());
    if (!self || !ref.mounted()) {
        co_return;
    }
    const auto item = AppcastReader::itemFor(AppcastReader::read(feed), QStringLiteral("linux"));
    if (!item) {
        logger().debug(QStringLiteral("no release for this platform in the appcast"));
        co_return;
    }
    const auto remote = SemanticVersion::parse(item->version);
    const auto running = SemanticVersion::parse(app.version);
    if (!remote || !running) {
        logger().debug(QStringLiteral("appcast version not comparable"));
        co_return;
    }
    if (!(*remote > *running)) {
        co_return;
    }
    logger().debug(QStringLiteral("appcast names a newer version [%1]").arg(item->version));
    RemoteVersionEntity release;
    release.version = item->version;
    release.releaseTag = item->version;
    release.url = item->link;
    co_await ref.container()
        .notifier(dialogNotifierProvider)
        .showNewVersion(app.presentVersion(), release);
}

}  // namespace velqor
