#!/usr/bin/env bash
# Looks at the game as a person would: starts it in a real window under Xvfb
# and takes a screenshot of the screen. Usage: scripts/look.sh [SCENE] [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
scene=${1:-look}
out=${2:-look.png}
# The classroom is landscape (1024 x 576); every other scene opens portrait.
case "$scene" in
  classroom) screen=1024x576 ;;
  *) screen=400x600 ;;
esac
cmake --build build --target farm >/dev/null
xvfb-run -a -s "-screen 0 ${screen}x24" bash -c "
  build/farm --scene '$scene' --run-for 7 --save-dir \"\$(mktemp -d)\" &
  pid=\$!
  sleep 6
  /usr/bin/import -window root '$out'
  wait \$pid
"
echo "screenshot: $out"
