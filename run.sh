#!/usr/bin/env bash
# Builds the program (only the program: not the tests) in its source tree and starts it in this
# terminal, in the caller's working directory (a record saved under a plain name lands where the user
# is), with this script's arguments. The build's progress goes to standard error, so that standard
# output is the program's alone: ./run.sh review ... > week.txt holds the review and nothing else.
set -euo pipefail
fresh=()
src="$(cd "$(dirname "$0")" && pwd)"
"$src/.ci/install-missing" program >&2
# A fresh build directory is made without the tests, whose tools need not be there; ./test.sh turns
# them on in the same directory.
[ -f "$src/build/CMakeCache.txt" ] || fresh=(-DTELVANIX_TESTS=OFF)
cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${fresh[@]}" >/dev/null
cmake --build "$src/build" --target telvanix >&2
exec "$src/build/telvanix" "$@"
