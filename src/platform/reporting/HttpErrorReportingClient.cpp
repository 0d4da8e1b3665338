/*
 * Turns events into JSON documents and posts them to the reporting service without waiting for the
 * answers. The parsed address doubles as the on/off switch: init sets it, close clears it, and
 * without it neither events nor breadcrumbs are taken in. An event passes from captureEvent
 * through prepare, which merges in the stored options and breadcrumbs, to post, which counts the
 * request as in flight until its reply finishes.
 */
#include "platform/reporting/HttpErrorReportingClient.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUuid>

namespace velqor::platform {

namespace {
constexpr auto clientName = "velqor.linux";
constexpr auto clientVersion = "1.0.0";
constexpr int sendTimeoutMs = 30000;
}  // namespace

HttpErrorReportingClient::HttpErrorReportingClient()
    : network_(std::make_unique<QNetworkAccessManager>()) {
    network_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    network_->setAutoDeleteReplies(true);
    network_->setTransferTimeout(sendTimeoutMs);
}

HttpErrorReportingClient::~HttpErrorReportingClient() = default;

QCoro::Task<tl::expected<void, QString>> HttpErrorReportingClient::init(
    ErrorReportingOptions options) {
    // Cleared before parsing, so that a failed init leaves the client disabled rather than running
    // on its earlier address.
    address_.reset();
    breadcrumbs_.clear();
    // A blank address counts as success but leaves address_ unset, so isEnabled stays false.
    if (!options.address.trimmed().isEmpty()) {
        auto parsed = ReportingAddress::parse(options.address);
        if (!parsed) {
            co_return tl::unexpected(parsed.error());
        }
        address_ = std::move(*parsed);
    }
    options_ = std::move(options);
    options_.address.clear();  // the parsed form is all that is kept
    co_return tl::expected<void, QString>{};
}

QCoro::Task<tl::expected<void, QString>> HttpErrorReportingClient::close() {
    address_.reset();
    breadcrumbs_.clear();
    co_return tl::expected<void, QString>{};
}

bool HttpErrorReportingClient::isEnabled() const {
    return address_.has_value();
}

nlohmann::ordered_json HttpErrorReportingClient::prepare(nlohmann::ordered_json event) const {
    // The keyed writes below need an object, so any other JSON value is replaced by an empty one.
    if (!event.is_object()) {
        event = nlohmann::ordered_json::object();
    }
    if (!event.contains("event_id")) {
        event["event_id"] = QUuid::createUuid().toString(QUuid::Id128).toStdString();
    }
    if (!options_.serverName.isEmpty()) {
        event["server_name"] = options_.serverName.toStdString();
    }
    if (!options_.release.isEmpty()) {
        event["release"] = options_.release.toStdString();
    }
    auto crumbs = nlohmann::ordered_json::array();
    for (const auto& crumb : breadcrumbs_) {
        crumbs.push_back(crumb);
    }
    // Replaces breadcrumbs the event brought along; its event_id and threads, by contrast, are
    // kept when present.
    event["breadcrumbs"] = {{"values", std::move(crumbs)}};
    if (options_.attachThreads && !event.contains("threads")) {
        auto* thread = QThread::currentThread();
        // Without an application object no thread counts as main, and an unnamed one is then
        // called "worker".
        const bool isMain = QCoreApplication::instance() != nullptr &&
                            thread == QCoreApplication::instance()->thread();
        QString name = thread->objectName();
        if (name.isEmpty()) {
            name = isMain ? QStringLiteral("main") : QStringLiteral("worker");
        }
        event["threads"] = {
            {"values", nlohmann::ordered_json::array(
                           {{{"id", reinterpret_cast<quintptr>(QThread::currentThreadId())},
                             {"name", name.toStdString()},
                             {"current", true},
                             {"main", isMain}}})}};
    }
    auto integrations = nlohmann::ordered_json::array();
    for (const auto& name : options_.integrations) {
        integrations.push_back(name.toStdString());
    }
    event["sdk"] = {
        {"name", clientName}, {"version", clientVersion}, {"integrations", integrations}};
    return event;
}

QCoro::Task<QString> HttpErrorReportingClient::captureEvent(nlohmann::ordered_json event) {
    if (!address_) {
        co_return QString();
    }
    auto prepared = prepare(std::move(event));
    const QString id = QString::fromStdString(prepared.value("event_id", std::string()));
    // Only a posted event gives back its id: with 16 requests unfinished, the 17th event is
    // dropped and the caller gets an empty string.
    if (inFlight_ >= maxInFlight) {
        co_return QString();
    }
    post(QByteArray::fromStdString(prepared.dump()));
    co_return id;
}

void HttpErrorReportingClient::addBreadcrumb(nlohmann::ordered_json breadcrumb) {
    if (!address_) {
        return;
    }
    breadcrumbs_.push_back(std::move(breadcrumb));
    // The 101st push makes the size 101, so the oldest entry goes and entries 2 to 101 stay in
    // order.
    while (breadcrumbs_.size() > static_cast<std::size_t>(maxBreadcrumbs)) {
        breadcrumbs_.pop_front();
    }
}

// Needs address_ to be set; captureEvent checks that and does not suspend before calling.
void HttpErrorReportingClient::post(const QByteArray& body) {
    QNetworkRequest request(address_->storeUrl);
    // A redirect is not followed, so the key in the auth header is not carried on to another
    // location.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("User-Agent"),
                         QByteArray(clientName) + '/' + QByteArray(clientVersion));
    request.setRawHeader(QByteArrayLiteral("X-Sentry-Auth"),
                         QByteArrayLiteral("Sentry sentry_version=7, sentry_client=") +
                             QByteArray(clientName) + '/' + QByteArray(clientVersion) +
                             QByteArrayLiteral(", sentry_key=") + address_->publicKey.toUtf8());
    auto* reply = network_->post(request, body);
    ++inFlight_;
    // The signal also comes after an error or the transfer timeout, so a failed request gives its
    // slot back too. Neither init nor close resets the count, as earlier requests may still be
    // under way.
    QObject::connect(reply, &QNetworkReply::finished, network_.get(), [this] { --inFlight_; });
}

}  // namespace velqor::platform
