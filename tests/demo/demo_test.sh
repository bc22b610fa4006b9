#!/usr/bin/env bash
# The README's first command as a newcomer runs it: in a fresh clone, with nothing built yet.
set -euo pipefail
source_dir=$1
command -v gnuplot >/dev/null || { echo "gnuplot is not installed: skipped"; exit 77; }
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone --quiet "$source_dir" "$work/clone"
output=$("$work/clone/demo.sh")
echo "$output"

fail() { echo "FAILED: $*" >&2; exit 1; }
report="$work/clone/demo/report.png"
[ -s "$report" ] || fail "no report.png"
[ "$(head -c 8 "$report" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "report.png is no PNG"
[ -s "$work/clone/demo/report.svg" ] || fail "no report.svg"
[ -s "$work/clone/demo/H1.out" ] || fail "no H1.out"
# The demo tells the natural frequency it simulated, and H1 peaks on the line nearest to it.
fn=$(sed -n 's/.*natural frequency fn *\([0-9.]*\) Hz.*/\1/p' <<<"$output" | head -n 1)
peak=$(sed -n 's/.*H1 magnitude peaks at \([0-9.]*\) Hz.*/\1/p' <<<"$output")
[ -n "$fn" ] && [ -n "$peak" ] || fail "the natural frequency or the H1 peak is not told"
awk -v fn="$fn" -v peak="$peak" 'BEGIN { d = fn - peak; if (d < 0) d = -d; exit !(d <= 0.5) }' ||
  fail "H1 peaks at $peak Hz, the natural frequency is $fn Hz"
echo "demo: fn $fn Hz, H1 peak $peak Hz, report $(wc -c <"$report") bytes"

# The lab part: five hits averaged (the double hit left out), the modes fitted, the report drawn.
lab="$work/clone/demo/lab"
for f in H1.txt H2.txt Hv.txt H1_mp.txt H2_mp.txt Hv_mp.txt coherence.txt Gff.txt Gxx.txt Gfx.txt \
         hits.txt hits_time.txt frf.uff modes/modes.txt modes/stabilisation.txt modes/synthesis.txt \
         report.png report.svg; do
  [ -s "$lab/$f" ] || fail "no demo/lab/$f"
done
[ "$(head -c 8 "$lab/report.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "demo/lab/report.png is no PNG"
grep -q "hit 3 (hit3_force.txt + hit3_accel.txt) left out: double hit" <<<"$output" || fail "the double hit is not named"
awk -F'\t' '!/^#/ && $1 == 3 && $5 == "yes" && $10 == "no" { found = 1 } END { exit !found }' "$lab/hits.txt" ||
  fail "hits.txt does not show hit 3 as a double hit left out"
# Every fitted mode within 0.5 % of the structure's natural frequency, as make_records told it.
awk 'FNR == NR { if ($0 ~ /natural frequency fn/) fn[++n] = $4; next }
     !/^#/ && NF >= 3 { m++; d = ($2 - fn[m]) / fn[m]; if (d < 0) d = -d
       printf "mode %d: fitted %s Hz, true %s Hz\n", m, $2, fn[m]; if (d > 0.005) bad = 1 }
     END { exit (bad || m != n || n != 2) }' "$lab/structure.txt" "$lab/modes/modes.txt" ||
  fail "the fitted modes are not within 0.5 % of the structure's"
grep -q "mode 1: fn" <<<"$output" || fail "the demo does not print the fitted modes beside the true ones"
echo "demo: the lab's five hits averaged, two modes fitted within 0.5 %, report $(wc -c <"$lab/report.png") bytes"
