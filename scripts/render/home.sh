#!/usr/bin/env bash
# Renders the home screen (disconnected, connected) and the proxies page into
# docs/renders/: the end-to-end test drives the root view against the
# core and writes the window at each stage (on a core port of its
# own). Then home with a warning notice from the service, light, dark and in
# Persian; and home with stored profiles, whose title bar leads to the
# profiles page.
source "$(dirname "$0")/common.sh"
under_xvfb "$build/integration_tests" --gtest_filter='HomeEndToEndTest.*'
render home-notice-light.png --notice
render home-notice-dark.png --notice --mode dark
render home-notice-fa.png --notice --locale fa
# With stored profiles on a wide window: the way to the profiles page.
render home-profiles-light.png --state profiles --route home
render home-profiles-dark-fa.png --state profiles --route home --mode dark --locale fa
echo "rendered into $out"
