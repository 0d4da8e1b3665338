#!/usr/bin/env bash
# Renders the home screen with an error and a success toast in light, dark
# and Persian right to left into docs/renders/.
source "$(dirname "$0")/common.sh"
render root-view-light.png --toasts
render root-view-dark.png --toasts --mode dark
render root-view-fa-rtl.png --toasts --locale fa
echo "rendered into $out"
