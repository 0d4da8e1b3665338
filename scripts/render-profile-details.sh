#!/usr/bin/env bash
# Renders the profile details page of a sample subscription (interval and
# traffic figures) and of a pasted profile, in light, dark, Persian and Arabic
# (right to left), into docs/renders/; then, from the offscreen view tests,
# the figures row in each direction and the question asked when the user
# leaves with unsaved edits.
source "$(dirname "$0")/render-common.sh"
for state in remote local; do
  render "profile-details-$state-light.png" --state "profile-$state" --height 900
  render "profile-details-$state-dark.png" --state "profile-$state" --mode dark --height 900
  render "profile-details-$state-fa.png" --state "profile-$state" --locale fa --height 900
  render "profile-details-$state-ar.png" --state "profile-$state" --locale ar --height 900
done
under_xvfb "$build/app_tests" \
  --gtest_filter='ProfileDetailsPageViewTest.SubscriptionFiguresStartFromTheLeadingEdge:ProfileDetailsLeavingViewTest.EveryWayBackAsksBeforeDroppingAnEdit'
echo "rendered into $out"
