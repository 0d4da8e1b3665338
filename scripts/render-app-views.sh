#!/usr/bin/env bash
# Renders the root view as a user clicks through it into docs/renders/: home
# with the drawer open (light, and dark in Persian, opening from the right),
# the "Smart vs Normal" dialog over home, a dialog and a sheet in dark mode
# and in Persian, the general settings page after a theme change, home,
# settings and a dialog started in Brazilian Portuguese, Turkish and Arabic,
# home disconnected, connecting and connected, the drawer in Persian and the
# settings dialogs in English and Persian. The offscreen view tests write
# the window at each stage.
source "$(dirname "$0")/render-common.sh"
under_xvfb "$build/app_tests" --gtest_filter='AppViewsTest.*:Locales/StoredLocaleViewsTest.*'
echo "rendered into $out"
