#!/usr/bin/env bash
# Figures of the shell under a private Xvfb (1024x768x24):
#  1. tick accuracy of both timers at 100, 40 and 500 ms (>= 200 ticks each);
#  2. CPU of the idle program while it scans (% of one core, /proc, 20 s);
#  3. start-up to first paint, resident memory and the processor time used
#     up to the first paint, beside a bare Qt window of about as many
#     controls (trazolo_bare_window) and mtpaint (Debian's mtPaint drawing
#     program), all measured in the same run, and Trazolo's ratio to each.
# Usage: run_shell_bench.sh [BUILD_DIR]   (default: ./build of the project)
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../tests/app/e2e/lib.sh"
build="$(realpath "${1:-$here/../../build}")"
program="$build/src/app/trazolo"
probe="$build/bench/shell/trazolo_startup_probe"
ticks="${TICKS:-200}"
runs="${RUNS:-5}"

e2e_init
e2e_start_xvfb
export HOME="$E2E_TMP/home" # fresh settings for both programs
mkdir -p "$HOME"

echo "== 1. tick accuracy, |actual - nominal| between ticks ($ticks ticks each)"
"$build/bench/shell/trazolo_tick_bench" "$ticks" 2>/dev/null

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
cpu_percent() { # pid seconds
    local a b
    a="$(cpu_ticks "$1")"
    sleep "$2"
    b="$(cpu_ticks "$1")"
    awk -v d=$((b - a)) -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN { printf "%.2f", 100 * d / hz / s }'
}

echo "== 2. CPU of the idle program while scanning (20 s each)"
e2e_start_program "$program"
sleep 3
echo "scan every 2500 ms (start-up): $(cpu_percent "$E2E_PID" 20) % of one core"
xdotool windowfocus --sync "$E2E_WID"
xdotool key End
sleep 1
echo "scan every 500 ms (fastest):   $(cpu_percent "$E2E_PID" 20) % of one core"
kill "$E2E_PID"
wait "$E2E_PID" 2>/dev/null || true

echo "== 3. start-up to first paint (ms) and resident memory (MB), median of $runs runs"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Each program in turn, in the same run: Trazolo, the bare Qt window (the
# floor Qt itself sets here) and mtPaint; then Trazolo's ratio to each.
declare -A figures
for name in trazolo qt-window mtpaint; do
    case "$name" in
    trazolo) cmd="$program" ;;
    qt-window) cmd="$build/bench/shell/trazolo_bare_window" ;;
    mtpaint) cmd="$(command -v mtpaint || true)" ;;
    esac
    if [ -z "$cmd" ] || [ ! -x "$cmd" ]; then
        echo "$name: not installed"
        continue
    fi
    : >"$E2E_TMP/$name.txt"
    for _ in $(seq "$runs"); do
        "$probe" "$cmd" >>"$E2E_TMP/$name.txt" 2>/dev/null || true
    done
    ms="$(cut -d' ' -f1 "$E2E_TMP/$name.txt" | median)"
    kb="$(cut -d' ' -f2 "$E2E_TMP/$name.txt" | median)"
    cpu="$(cut -d' ' -f3 "$E2E_TMP/$name.txt" | median)"
    figures[$name]="$ms $kb $cpu"
    printf "%-8s first paint %7.1f ms   resident %6.1f MB   processor time to first paint %7.1f ms   (runs: %s)\n" \
        "$name" "$ms" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$cpu" \
        "$(cut -d' ' -f1 "$E2E_TMP/$name.txt" | tr '\n' ' ')"
done
for peer in qt-window mtpaint; do
    [ -n "${figures[trazolo]:-}" ] && [ -n "${figures[$peer]:-}" ] || continue
    awk -v a="${figures[trazolo]}" -v b="${figures[$peer]}" -v peer="$peer" 'BEGIN {
        split(a, t, " "); split(b, p, " ")
        if (t[1] <= 0 || p[1] <= 0 || p[2] <= 0 || p[3] <= 0) exit
        printf "ratio trazolo / %s   first paint %.2f   resident %.2f   processor time %.2f\n",
            peer, t[1] / p[1], t[2] / p[2], t[3] / p[3] }'
done
