#!/usr/bin/env bash
# Renders the sign-in page, its code step and the signed-in drawer in light,
# dark and Persian right to left into docs/renders/: the offscreen view test
# writes the window at each stage.
source "$(dirname "$0")/common.sh"
under_xvfb "$build/app_tests" --gtest_filter='SignInViewsTest.RendersTheSignInPagesAndTheDrawer'
echo "rendered into $out"
