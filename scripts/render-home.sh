#!/usr/bin/env bash
# Renders the home screen (disconnected, connected) and the proxies page into
# docs/renders/: the end-to-end test drives the root view against the
# stand-in core and writes the window at each stage. It binds the core port
# 127.0.0.1:17078: run it while no other core test runs.
source "$(dirname "$0")/render-common.sh"
under_xvfb "$build/core_port_tests" --gtest_filter='HomeEndToEndTest.*'
echo "rendered into $out"
