#!/usr/bin/env bash
# Builds the program (only the program: not the tests) in its source tree, showing the build's progress,
# and starts it in this terminal, in the caller's working directory: a record saved under a plain name
# lands where the user is.
set -euo pipefail
src="$(cd "$(dirname "$0")" && pwd)"
"$src/.ci/install-deps"
cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$src/build" --target telvanix
exec "$src/build/telvanix" "$@"
