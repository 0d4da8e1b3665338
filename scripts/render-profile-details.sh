#!/usr/bin/env bash
# Renders the profile details page of a sample subscription (interval and
# traffic figures) and of a pasted profile, in light, dark and Persian (right
# to left), into docs/renders/.
source "$(dirname "$0")/render-common.sh"
for state in remote local; do
  render "profile-details-$state-light.png" --state "profile-$state" --height 900
  render "profile-details-$state-dark.png" --state "profile-$state" --mode dark --height 900
  render "profile-details-$state-fa.png" --state "profile-$state" --locale fa --height 900
done
echo "rendered into $out"
