#!/usr/bin/env bash
# Checks that every include below src/ goes downward through the layers
# common < spl < mxf < engine < api < config (the configuration-text parser
# and its export sit on top of the API). The public header include/qd_mux_mxf.h is vocabulary for
# every layer. Prints each offending include and exits non-zero when there
# is one.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
check() {
  local layer=$1 forbidden=$2
  [ -d "src/$layer" ] || return 0
  local hits
  hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($forbidden)/" "src/$layer" || true)
  if [ -n "$hits" ]; then
    echo "src/$layer may not include $forbidden:"
    echo "$hits"
    status=1
  fi
}
check common 'spl|mxf|engine|api|config'
check spl 'mxf|engine|api|config'
check mxf 'engine|api|config'
check engine 'api|config'
check api 'config'
exit $status
