#!/usr/bin/env bash
# Plays the game in a window on a private Xvfb with real keys, drags and clicks (walking, buying a place, the
# settings, the sound toggle, two language changes, a resize), records the session, then replays the recording
# headless and compares the replay's dump with the window's own dump at exit.
# Usage: scripts/window-session.sh BINARY OUT_DIR [SECONDS, default 180]
# Needs Xvfb and xdotool. Exit status 0 when the dumps are identical; the files stay in OUT_DIR.
set -euo pipefail
binary="$1"
out="$2"
seconds="${3:-180}"
mkdir -p "$out/data"

coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x720x24 -nolisten tcp 2>/dev/null; }
xvfb_pid=$XVFB_PID
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
read -r -t 20 -u "${XVFB[0]}" display
export DISPLAY=":$display"

"$binary" --data-dir "$out/data" --window 960x540 --run-for "$seconds" --record "$out/session.jsonl" \
  --dump "$out/window.json" --stats >"$out/stats.txt" 2>"$out/window.log" &
game_pid=$!
wid=""
for _ in $(seq 600); do  # a slow start (sanitizers, a busy machine) may take a while
  wid=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -1) && [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "no game window"; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null || true
now() { echo $(( $(date +%s%N) / 1000000 )); }
start=$(now)

alive() { kill -0 "$game_pid" 2>/dev/null; }
# Waits until this many seconds (one decimal at most) have passed since the window appeared.
at() {
  local s=$1 ms
  if [[ $s == *.* ]]; then ms=$(( ${s%.*} * 1000 + ${s#*.} * 100 )); else ms=$(( s * 1000 )); fi
  while alive && [ $(( $(now) - start )) -lt $ms ]; do sleep 0.05; done
  alive
}
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
drag() {  # from x y, to x y, held for seconds
  xdotool mousemove --window "$wid" "$1" "$2" mousedown 1
  sleep 0.1
  xdotool mousemove --window "$wid" "$3" "$4"
  sleep "$5"
  xdotool mouseup 1
}

# Interface positions in the 960x540 window.
gear="915 115"; language="480 295"; sound="480 225"; close="668 52"; deutsch="571 341"; english="389 141"
{
  at 3.5 && hold a 1.6             # walk onto the first place and stand on it while it is paid for
  at 9 && click $gear
  at 10 && click $sound             # sound off
  at 11 && click $sound             # and on again
  at 12 && click $language
  at 13 && click $deutsch           # the game starts again in German
  at 19 && drag 480 300 560 330 1.5 # the floating joystick
  at 22 && xdotool windowsize "$wid" 1024 576
  at 23 && hold d 0.8
  at 24.5 && xdotool windowsize "$wid" 960 540
  at 25 && click $gear
  at 26 && click $language
  at 27 && click $english           # and back to English
  at 31 && hold d 1.5 && hold s 1.1  # onto the second place
  at 37.5 && click 480 389           # the rating question it opens
  at 38.5 && click 480 298           # three stars: no store page
  at 39.5 && click 567 389           # and no mail either: "Later"
  t=41
  # Then walking about, in every direction, the way a player wanders, with a look at the settings now and then.
  while at $t; do
    case $(( (t / 3) % 6 )) in
      0) hold w 0.7 ;;
      1) drag 500 300 420 260 1.2 ;;
      2) hold s 0.7 ;;
      3) hold a 0.5; hold d 0.5 ;;
      4) click $gear; sleep 0.5; click $close ;;
      5) drag 480 280 560 280 1.0 ;;
    esac
    t=$((t + 3))
  done
} 2>/dev/null || true
wait "$game_pid"
status=$?
game_pid=""
[ $status -eq 0 ] || { echo "the windowed run exited with $status"; tail -5 "$out/window.log"; exit 1; }
"$binary" --replay "$out/session.jsonl" --dump "$out/replay.json" 2>"$out/replay.log" || {
  echo "the replay failed:"; cat "$out/replay.log"; exit 1; }
if cmp -s "$out/window.json" "$out/replay.json"; then
  echo "replay dump identical to the window's ($(wc -c <"$out/session.jsonl") bytes of recording)"
else
  echo "the replay's dump differs from the window's"; exit 1
fi
