#!/usr/bin/env bash
# Renders the settings pages and the about page, as a narrow window shows
# them, into docs/renders/ (the black theme too: disabled rows and switches
# that are off).
source "$(dirname "$0")/render-common.sh"
narrow() { render "$@" --width 480 --height 720; }
narrow settings-page.png --route settings
narrow settings-general.png --route general
narrow settings-inbound.png --route inboundOptions
narrow settings-routing.png --route routeOptions --state domains
narrow settings-tls-tricks.png --route tlsTricks
narrow settings-warp.png --route warpOptions --state warp
narrow settings-warp-off-dark.png --route warpOptions --mode dark
narrow settings-page-dark-fa.png --route settings --mode dark --locale fa
narrow about-page.png --route about
narrow about-page-dark.png --route about --mode dark
narrow about-page-fa.png --route about --locale fa
narrow about-page-black.png --route about --mode black
narrow settings-general-black.png --route general --mode black
echo "rendered into $out"
