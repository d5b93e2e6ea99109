#!/usr/bin/env bash
set -euo pipefail

greet() {
  local name="$1"
  echo "hi ${name}"
}

for f in "$@"; do
  greet "$f"
done
