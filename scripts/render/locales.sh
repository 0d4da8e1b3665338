#!/usr/bin/env bash
# Renders the translated screens into docs/renders/, for people who read the
# language: home, the settings page and a dialog in Persian, simplified
# Chinese and Russian; home with the drawer, the settings pages and two
# dialogs in Spanish, French, Indonesian and traditional Chinese (package
# fonts-wqy-microhei for the Chinese scripts).
source "$(dirname "$0")/common.sh"
for locale in fa zhCn ru; do
  render "locale-$locale-home.png" --locale "$locale"
  render "locale-$locale-settings.png" --locale "$locale" --route settings --width 480 --height 720
  render "locale-$locale-dialog.png" --locale "$locale" --dialog window-closing
done
under_xvfb "$build/app_tests" --gtest_filter='AppViewsTest.LocalesWithoutARegionShowTheirOwnTexts'
for locale in es fr id zhTw; do
  render "settings-general-$locale.png" --locale "$locale" --route general --width 480 --height 720
  for dialog in window-closing sort; do
    render "dialog-$dialog-$locale.png" --locale "$locale" --dialog "$dialog"
  done
done
echo "rendered into $out"
