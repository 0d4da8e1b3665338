/*
 * Fills one protobuf message from constants, so repeated renders show the same details.
 */
#include "SampleOutbound.h"

namespace velqor {

tvcore::OutboundInfo sampleOutbound() {
    tvcore::OutboundInfo outbound;
    outbound.set_tag("de-frankfurt-1 § vless-reality");
    outbound.set_type("vless");
    outbound.mutable_urltesttime()->set_seconds(1765890000);
    outbound.set_urltestdelay(142);
    // The nested message is created inside `outbound`, which owns it; the pointer is only for
    // filling it in.
    auto* ip = outbound.mutable_ipinfo();
    ip->set_ip("203.0.113.7");
    ip->set_country_code("DE");
    ip->set_region("Hesse");
    ip->set_city("Frankfurt am Main");
    ip->set_asn(64500);
    ip->set_org("Example Hosting GmbH");
    ip->set_latitude(50.1109);
    ip->set_longitude(8.6821);
    ip->set_postal_code("60311");
    // Read as bytes, 1536 is 1.5 KiB and 1610612736 is 1.5 GiB, so the two figures differ widely
    // in scale.
    outbound.set_upload(1536);
    outbound.set_download(1610612736);
    outbound.set_isselected(true);
    outbound.set_isgroup(false);
    outbound.set_issecure(true);
    outbound.set_port(443);
    outbound.set_host("de1.example.net");
    outbound.set_tagdisplay("de-frankfurt-1");
    return outbound;
}

}  // namespace velqor
