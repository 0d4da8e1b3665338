/*
 * Pulls release items out of appcast XML in a single forward pass. read looks for "item" start
 * tags at any depth and lets readAppcastItem consume each one through its end tag, both moving the
 * same stream reader. itemFor then picks from the finished list, so feed order decides which of
 * several items for one system wins.
 */
#include "features/app_update/data/AppcastReader.h"

#include <QXmlStreamReader>

namespace velqor {

namespace {
QString appcastAttribute(const QXmlStreamAttributes& attributes, QLatin1String name) {
    for (const auto& attribute : attributes) {
        // name() is the local name, so a prefixed "os" attribute matches as well as a plain one.
        if (attribute.name() == name) {
            return attribute.value().toString().trimmed();
        }
    }
    return {};
}

// Reads the item whose start tag the reader stands on, up to its end tag.
AppcastItem readAppcastItem(QXmlStreamReader& xml) {
    AppcastItem item;
    QString longVersion;
    QString shortVersion;
    // Counts the open elements, the item itself being 1. Only its direct children are read, and
    // its own end tag brings the count to 0. readElementText consumes the child's end tag too, so
    // those branches leave depth alone.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto name = xml.name();
        if (depth == 1 && name == QLatin1String("link")) {
            item.link = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (depth == 1 && name == QLatin1String("shortVersionString")) {
            shortVersion = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (depth == 1 && name == QLatin1String("version")) {
            longVersion = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (depth == 1 && name == QLatin1String("enclosure")) {
            const auto attributes = xml.attributes();
            item.os = appcastAttribute(attributes, QLatin1String("os"));
            // A short version on the enclosure replaces one read earlier from an element, whereas
            // the long version below only fills a gap. With several sources, the order of the
            // children can therefore decide the short form.
            if (const auto value =
                    appcastAttribute(attributes, QLatin1String("shortVersionString"));
                !value.isEmpty()) {
                shortVersion = value;
            }
            if (const auto value = appcastAttribute(attributes, QLatin1String("version"));
                !value.isEmpty() && longVersion.isEmpty()) {
                longVersion = value;
            }
            ++depth;
        } else {
            ++depth;
        }
    }
    item.version = shortVersion.isEmpty() ? longVersion : shortVersion;
    return item;
}
}  // namespace

std::vector<AppcastItem> AppcastReader::read(const QByteArray& feed) {
    std::vector<AppcastItem> items;
    if (feed.size() > kMaxBytes) {
        return items;
    }
    QXmlStreamReader xml(feed);
    while (!xml.atEnd() && int(items.size()) < kMaxItems) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("item")) {
            auto item = readAppcastItem(xml);
            // An error inside an item also ends readAppcastItem, so the half-read item is dropped
            // here and only complete ones are kept.
            if (xml.hasError()) {
                break;
            }
            items.push_back(std::move(item));
        }
    }
    return items;
}

std::optional<AppcastItem> AppcastReader::itemFor(const std::vector<AppcastItem>& items,
                                                  const QString& os) {
    for (const auto& item : items) {
        // Case is ignored, so "macOS" finds "macos". An empty `os` matches the first item that
        // names no system.
        if (item.os.compare(os, Qt::CaseInsensitive) == 0) {
            return item;
        }
    }
    return std::nullopt;
}

}  // namespace velqor
