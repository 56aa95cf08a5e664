#!/usr/bin/env bash
# The seed the test command's hostile-install runs draw their trees from: the
# first 60 bits of the commit under test, so a commit passes or fails them the
# same way every time. Prints the seed, and on standard error where it came from.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

commit=$(git rev-parse HEAD)
seed=$((16#${commit:0:15}))
echo "hostile installs: seed $seed, from commit $commit" >&2
echo "$seed"
