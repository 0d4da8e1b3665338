#include "core/analytics/ReportScrubber.h"

#include <QRegularExpression>

namespace velqor {

QString ReportScrubber::scrub(const QString& text) {
    static const QRegularExpression userInfo(
        QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)[^\s/?#@\[\]]*@)"));
    if (!text.contains(QLatin1Char('@'))) {
        return text;
    }
    QString scrubbed = text;
    scrubbed.replace(userInfo, QStringLiteral("\\1"));
    return scrubbed;
}

void ReportScrubber::scrub(nlohmann::ordered_json& json) {
    if (json.is_string()) {
        const auto& text = json.get_ref<const std::string&>();
        if (text.find('@') != std::string::npos) {
            json = scrub(QString::fromStdString(text)).toStdString();
        }
    } else if (json.is_structured()) {
        for (auto& item : json) {
            scrub(item);
        }
    }
}

}  // namespace velqor
