#!/usr/bin/env bash
# Renders the JSON editor (the tree with a search hit, the text view with
# its red frame; light, dark and right to left) into docs/renders/: the view
# test writes the window at each stage.
source "$(dirname "$0")/common.sh"
under_xvfb "$build/app_tests" --gtest_filter='JsonEditorViewTest.Renders*'
echo "rendered into $out"
