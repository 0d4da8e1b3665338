#!/usr/bin/env bash
# Renders feature dialogs and sheets over the home screen into docs/renders/,
# in light, dark and right to left.
source "$(dirname "$0")/common.sh"
render dialog-proxy-info-light.png --dialog proxy-info
render dialog-proxy-info-dark.png --dialog proxy-info --mode dark
render dialog-proxy-info-fa.png --dialog proxy-info --locale fa
render dialog-warp-license-light.png --dialog warp
render dialog-warp-license-focused-dark.png --dialog warp-focused --mode dark
render dialog-sort-profiles-light.png --dialog sort
render dialog-window-closing-light.png --dialog window-closing
render dialog-window-closing-dark.png --dialog window-closing --mode dark
render dialog-window-closing-fa.png --dialog window-closing --mode dark --locale fa
render dialog-new-version-dark.png --dialog new-version --mode dark
render dialog-disconnect-dark-fa.png --dialog disconnect --mode dark --locale fa
render sheet-add-profile-light.png --dialog add-profile
render sheet-add-profile-dark.png --dialog add-profile --mode dark
render sheet-add-profile-dark-fa.png --dialog add-profile --mode dark --locale fa
render sheet-add-profile-manual-light.png --dialog add-profile-manual
render sheet-add-profile-manual-dark.png --dialog add-profile-manual --mode dark
render sheet-add-profile-manual-fa.png --dialog add-profile-manual --locale fa
render sheet-add-profile-progress-light.png --dialog add-profile-progress
render sheet-add-profile-progress-dark.png --dialog add-profile-progress --mode dark
render sheet-add-profile-progress-fa.png --dialog add-profile-progress --locale fa
echo "rendered into $out"
