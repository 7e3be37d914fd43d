#!/usr/bin/env bash
# Runs a Windows program under the project's Wine set-up.
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
exec wine "$@"
