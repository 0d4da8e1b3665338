#pragma once

#include <QNetworkAccessManager>
#include <deque>
#include <memory>
#include <optional>

#include "platform/reporting/ErrorReportingClient.h"
#include "platform/reporting/ReportingAddress.h"

namespace velqor::platform {

// Linux: sends each event as one JSON document by HTTP POST to the address's
// store endpoint, authorised by the address's public key in the
// "X-Sentry-Auth" header (the key never travels in the URL). Events go
// directly (no proxy), one request each, at most `maxInFlight` at a time
// (later ones are dropped); answers and failures are ignored.
//
// Each event gets an "event_id" (when it has none), the kept breadcrumbs
// under "breadcrumbs", "sdk" (name, version, integrations), "release" and
// "server_name" when given, and "threads" with the reporting thread when
// threads are attached.
class HttpErrorReportingClient : public ErrorReportingClient {
  public:
    static constexpr int maxBreadcrumbs = 100;
    static constexpr int maxInFlight = 16;

    HttpErrorReportingClient();
    ~HttpErrorReportingClient() override;

    QCoro::Task<tl::expected<void, QString>> init(ErrorReportingOptions options) override;
    QCoro::Task<tl::expected<void, QString>> close() override;
    bool isEnabled() const override;
    QCoro::Task<QString> captureEvent(nlohmann::ordered_json event) override;
    void addBreadcrumb(nlohmann::ordered_json breadcrumb) override;

    // The document sent for `event` (what captureEvent posts).
    nlohmann::ordered_json prepare(nlohmann::ordered_json event) const;

  private:
    void post(const QByteArray& body);

    std::unique_ptr<QNetworkAccessManager> network_;
    ErrorReportingOptions options_;
    std::optional<ReportingAddress> address_;
    std::deque<nlohmann::ordered_json> breadcrumbs_;
    int inFlight_ = 0;
};

}  // namespace velqor::platform
