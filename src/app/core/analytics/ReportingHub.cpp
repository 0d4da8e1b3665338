#include "core/analytics/ReportingHub.h"

#include "core/analytics/ReportScrubber.h"

namespace velqor {

ReportingHub::ReportingHub(std::shared_ptr<platform::ErrorReportingClient> client)
    : client_(std::move(client)) {}

QCoro::Task<tl::expected<void, AnyError>> ReportingHub::init(ReportingOptions options) {
    auto self = shared_from_this();
    for (const auto& integration : options.integrations) {
        integration->registerWith(self, options);
    }
    beforeSend_ = options.beforeSend;
    auto client = client_;
    auto started = co_await client->init(options.client);
    if (!started) {
        co_return tl::unexpected(AnyError::of(ErrorKind::other, started.error()));
    }
    co_return tl::expected<void, AnyError>{};
}

QCoro::Task<tl::expected<void, AnyError>> ReportingHub::close() {
    auto client = client_;
    auto closed = co_await client->close();
    if (!closed) {
        co_return tl::unexpected(AnyError::of(ErrorKind::other, closed.error()));
    }
    co_return tl::expected<void, AnyError>{};
}

bool ReportingHub::isEnabled() const {
    return client_->isEnabled();
}

QCoro::Task<QString> ReportingHub::captureEvent(ReportEvent event, ReportHint hint) {
    std::optional<ReportEvent> kept = std::move(event);
    if (beforeSend_) {
        kept = beforeSend_(std::move(*kept), hint);
    }
    if (!kept) {
        co_return QString();
    }
    auto json = kept->toJson();
    ReportScrubber::scrub(json);
    auto client = client_;
    co_return co_await client->captureEvent(std::move(json));
}

void ReportingHub::addBreadcrumb(const ReportBreadcrumb& breadcrumb, const ReportHint&) {
    auto json = breadcrumb.toJson();
    ReportScrubber::scrub(json);
    client_->addBreadcrumb(std::move(json));
}

}  // namespace velqor
