#!/usr/bin/env bash
# Firefox's extension checker on both builds of the browser extension: no
# error in the Chromium build (whose service worker Firefox only ignores),
# no error nor warning in the Firefox build.
# Usage: web_ext_lint_test.sh WEB-EXT CHROMIUM-BUILD FIREFOX-BUILD
set -uo pipefail
web_ext="$1" chromium="$2" firefox="$3"
if [ ! -x "$web_ext" ]; then
  echo "FAIL: $web_ext is missing (tools/install-deps.sh test installs it)"
  exit 1
fi
failed=0
lint() {
  local what="$1"; shift
  # The checker would look for a newer version of itself on the network.
  if timeout 120 "$web_ext" lint --no-input --no-config-discovery "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    failed=$((failed + 1))
  fi
}
export WEB_EXT_NO_UPDATE_CHECK=1 NO_UPDATE_NOTIFIER=1
lint "Chromium build" --source-dir "$chromium"
lint "Firefox build" --source-dir "$firefox" --warnings-as-errors
echo "$((2 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
