#!/usr/bin/env bash
# Renders home, the settings page and a dialog in Persian, simplified
# Chinese and Russian into docs/renders/, for people who read the language.
source "$(dirname "$0")/render-common.sh"
for locale in fa zhCn ru; do
  render "locale-$locale-home.png" --locale "$locale"
  render "locale-$locale-settings.png" --locale "$locale" --route settings --width 480 --height 720
  render "locale-$locale-dialog.png" --locale "$locale" --dialog window-closing
done
echo "rendered into $out"
