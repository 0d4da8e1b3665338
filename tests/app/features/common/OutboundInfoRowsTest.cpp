/*
 * Pins how the details of one outbound become display rows: the text of byte counts, coordinates
 * and test times, the order of the rows, and which rows are left out. The formatters are checked
 * on their own with tables of cases. For whole lists, fullOutbound supplies a filled message and
 * keysOf reduces the rows to short names, so one comparison covers both presence and order. Tests
 * that compare a time text fix the zone first, because the text depends on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../../core/logger/ScopedTimeZone.h"
#include "features/common/model/OutboundInfoRows.h"
#include "tvcore.pb.h"

namespace velqor {
namespace {

using testing::ScopedTimeZone;

struct BytesCase {
    qint64 bytes;
    const char* text;
};

// The unit follows from the raw byte count, before rounding, which is why one byte less than 1 MB
// reads 1024 KB. KB has no decimals, MB has one, GB and TB have three.
TEST(OutboundInfoRows, FormatBytesUsesTheDecimalsOfItsUnitAndRoundsHalfAway) {
    const qint64 kib = 1024;
    const qint64 mib = kib * kib;
    const qint64 gib = mib * kib;
    const qint64 tib = gib * kib;
    // The last case is 2^63 - 1 bytes: divided by 2^40 it lies just under 8388608 TB and rounds up
    // to it.
    const std::vector<BytesCase> cases{
        {-5, "0 B"},
        {0, "0 B"},
        {1, "1 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "2 KB"},  // 1.5 KB: a tie, away from zero
        {2560, "3 KB"},  // 2.5 KB: a tie, away from zero (not to even)
        {2559, "2 KB"},
        {mib - 1, "1024 KB"},  // 1023.999 KB stays in KB
        {mib, "1.0 MB"},
        {1572864, "1.5 MB"},
        {mib + mib / 4, "1.3 MB"},  // 1.25 MB: a tie
        {gib + gib / 2, "1.500 GB"},
        {gib + gib / 16, "1.063 GB"},  // 1.0625 GB: a tie
        {tib, "1.000 TB"},
        {tib * 2048, "2048.000 TB"},  // TB is the largest unit
        {std::numeric_limits<qint64>::max(), "8388608.000 TB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutboundInfoRows::formatBytes(c.bytes), c.text) << c.bytes;
    }
}

struct CoordinateCase {
    double value;
    const char* text;
};

// The text must read back as the same double, so 0.1 + 0.2 needs all 17 digits while 35.6892 stays
// short.
TEST(OutboundInfoRows, CoordinatesAreShortestDecimalsWithAFractionForWholeNumbers) {
    const std::vector<CoordinateCase> cases{
        {0.0, "0.0"},
        {10.0, "10.0"},
        {-33.0, "-33.0"},
        {51.5, "51.5"},
        {-0.1275, "-0.1275"},
        {35.6892, "35.6892"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutboundInfoRows::formatCoordinate(c.value), c.text) << c.value;
    }
    // Latitude comes before longitude, and both use the same decimals as formatCoordinate.
    EXPECT_EQ(OutboundInfoRows::mapUrl("https://maps.example/", 51.5, -0.1275).toString(),
              "https://maps.example/?ll=51.5,-0.1275");
}

// Each value is chosen so that no row is hidden. The tag and its display form differ, which lets a
// test tell which of them the fullTag row shows, and the whole-number longitude exercises the
// added ".0".
tvcore::OutboundInfo fullOutbound() {
    tvcore::OutboundInfo outbound;
    outbound.set_tag("§hide§ de-1");
    outbound.set_type("vless");
    outbound.mutable_urltesttime()->set_seconds(1700000000);
    outbound.set_urltestdelay(125);
    auto* ip = outbound.mutable_ipinfo();
    ip->set_ip("203.0.113.7");
    ip->set_country_code("DE");
    ip->set_region("Hesse");
    ip->set_city("Frankfurt");
    ip->set_asn(64500);
    ip->set_org("Example GmbH");
    ip->set_latitude(50.1109);
    ip->set_longitude(8.0);
    ip->set_postal_code("60311");
    outbound.set_upload(1536);
    outbound.set_download(1572864);
    outbound.set_isselected(true);
    outbound.set_isgroup(false);
    outbound.set_issecure(true);
    outbound.set_port(443);
    outbound.set_host("de.example.net");
    outbound.set_tagdisplay("de-1");
    return outbound;
}

// Drops the first two dot-separated parts of each label key and keeps the rest, so a key with
// fewer than three parts would come out empty.
QStringList keysOf(const QList<OutboundInfoRow>& rows) {
    QStringList keys;
    for (const auto& row : rows) {
        keys << row.labelKey.section('.', 2);
    }
    return keys;
}

TEST(OutboundInfoRows, AllNineteenRowsInOrder) {
    ScopedTimeZone zone("UTC");
    const auto rows = OutboundInfoRows::rows(fullOutbound(), "https://maps.example/");
    EXPECT_EQ(keysOf(rows), (QStringList{"fullTag", "type", "testTime", "testDelay", "ip",
                                         "countryCode", "region", "city", "asn", "organization",
                                         "location", "postalCode", "upload", "download",
                                         "isSelected", "isGroup", "isSecure", "port", "host"}));
    QStringList values;
    for (const auto& row : rows) {
        values << row.value;
    }
    EXPECT_EQ(values,
              (QStringList{"§hide§ de-1", "vless", "2023-11-14 22:13:20", "125 ms", "203.0.113.7",
                           "DE", "Hesse", "Frankfurt", "64500", "Example GmbH", "50.1109, 8.0",
                           "60311", "2 KB", "1.5 MB", "✅", "❌", "✅", "443", "de.example.net"}));
    for (const auto& row : rows) {
        // The location row is the one row that carries a link.
        if (row.labelKey.endsWith("location")) {
            EXPECT_EQ(row.link.toString(), "https://maps.example/?ll=50.1109,8.0");
        } else {
            EXPECT_TRUE(row.link.isEmpty()) << row.labelKey.toStdString();
        }
    }
}

// Kolkata is 5:30 ahead of UTC, so 22:13:20 on the 14th becomes 03:43:20 on the 15th.
TEST(OutboundInfoRows, TestTimeIsLocalTime) {
    ScopedTimeZone zone("Asia/Kolkata");
    EXPECT_EQ(OutboundInfoRows::formatTestTime(1700000000), "2023-11-15 03:43:20");
}

TEST(OutboundInfoRows, EmptyZeroAndNoLocationRowsAreHidden) {
    auto outbound = fullOutbound();
    outbound.clear_ipinfo();
    outbound.set_port(0);
    outbound.set_urltestdelay(0);
    outbound.set_upload(0);
    outbound.set_host("");
    const auto rows = OutboundInfoRows::rows(outbound, "https://maps.example/");
    EXPECT_EQ(keysOf(rows), (QStringList{"fullTag", "type", "testTime", "testDelay", "upload",
                                         "download", "isSelected", "isGroup", "isSecure"}))
        << "the eight IP rows, the port of 0 and the empty host are left out";
    EXPECT_EQ(rows[3].value, "0 ms") << "a delay of 0 still shows";
    EXPECT_EQ(rows[4].value, "0 B") << "an upload of 0 still shows";

    // Only an all-zero location hides; one zero coordinate does not.
    outbound.mutable_ipinfo()->set_latitude(0.0);
    // The block was cleared above and is created anew here, so the location rests on the longitude
    // alone.
    outbound.mutable_ipinfo()->set_longitude(12.5);
    EXPECT_TRUE(keysOf(OutboundInfoRows::rows(outbound, "")).contains("location"));

    // Hiding compares the whole finished text, so a zero with a unit or a lone "0.0" is kept.
    for (const char* hidden : {"", "0", "0.0, 0.0"}) {
        EXPECT_TRUE(OutboundInfoRows::hides(hidden)) << hidden;
    }
    for (const char* shown : {"0 ms", "0 B", "00", "0.0", "❌"}) {
        EXPECT_FALSE(OutboundInfoRows::hides(shown)) << shown;
    }
}

}  // namespace
}  // namespace velqor
