#!/usr/bin/env bash
# Renders the logs page, with records of every level, in light, dark and
# Persian right to left into docs/renders/, and the page while no core runs
# (the offscreen view test writes it).
source "$(dirname "$0")/render-common.sh"
narrow() { render "$@" --width 480 --height 720; }
narrow logs-page.png --route logs
narrow logs-page-dark.png --route logs --mode dark
narrow logs-page-fa.png --route logs --locale fa
narrow logs-page-dark-fa.png --route logs --mode dark --locale fa
under_xvfb "$build/app_tests" --gtest_filter='LogsPageViewTest.SaysTheLogComesOnceConnectedWhileNoCoreRuns'
echo "rendered into $out"
