#!/usr/bin/env bash
# Renders the logs page, with records of every level, in light, dark and
# Persian right to left into docs/renders/.
source "$(dirname "$0")/render-common.sh"
narrow() { render "$@" --width 480 --height 720; }
narrow logs-page.png --route logs
narrow logs-page-dark.png --route logs --mode dark
narrow logs-page-fa.png --route logs --locale fa
narrow logs-page-dark-fa.png --route logs --mode dark --locale fa
echo "rendered into $out"
