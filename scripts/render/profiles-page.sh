#!/usr/bin/env bash
# Renders the profiles page (wide window) with an active, a used-up, an
# expired, a no-limit and a pasted profile, and with a tile's menu open, in
# light, dark and Persian right to left into docs/renders/.
source "$(dirname "$0")/common.sh"
profiles() { render "$@" --route profiles --state profiles --width 1000 --height 720; }
profiles profiles-page.png
profiles profiles-page-dark.png --mode dark
profiles profiles-page-fa.png --locale fa
profiles profiles-page-menu.png --menu
profiles profiles-page-menu-dark-fa.png --menu --mode dark --locale fa
echo "rendered into $out"
