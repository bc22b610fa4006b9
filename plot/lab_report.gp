# One page from the results of vibfrf-lab average (and modes): run by plot/lab_report.sh in the
# results folder, which passes what the headers and the hits table say:
#   form units labels windows sigma fs       from H1.txt's header lines
#   used                                     one word a hit: 1 used, 0 left out
#   found                                    one word a hit: its flaws (double-hit, overload) or -
#   rolloff                                  the lowest 20 dB roll-off of a used hit's force, or nan
#   first_peak last_peak                     the earliest and latest force peak, s
#   modes_dir mode_frequencies               modes/ (empty when there are none) and its fn
#   hits_text modes_text folder out          the text block, the folder, the image's name

nhits = words(used)
nresp = words(labels)
hit_palette = "#1f77b4 #2ca02c #9467bd #8c564b #e377c2 #17becf #bcbd22 #ff7f0e #7f7f7f #1a55ff"
hit_color(k) = word(used, k) eq "1" ? word(hit_palette, (k - 1) % 10 + 1) : "#d62728"
hit_dash(k) = word(used, k) eq "1" ? 1 : 2
flaws(k) = word(found, k) eq "-" ? "" : ": ".system("echo '".word(found, k)."' | tr ',-' '  ' | sed 's/  */ /g; s/hit overload/hit, overload/'")
hit_title(k) = (word(used, k) eq "1" ? sprintf("hit %d", k) : sprintf("hit %d, left out", k)).flaws(k)
response_palette = "#1f77b4 #ff7f0e #2ca02c #9467bd #8c564b #e377c2 #17becf #bcbd22"
response_color(r) = word(response_palette, (r - 1) % 8 + 1)
positive(v) = (v > 0 ? v : 1/0)
have_modes = strlen(modes_dir) > 0
stabilisation = modes_dir."/stabilisation.txt"
have_stabilisation = have_modes && system("test -r '".stabilisation."' && echo 1 || echo 0") eq "1"
synthesis = modes_dir."/synthesis.txt"
response_unit = system("sed -n 's/^# units: s, N, //p' hits_time.txt | head -n 1")

# The frequency panels: from 0 to 1.5 times the force's 20 dB roll-off, or all lines.
top_frequency = system("awk '!/^#/ { f = $1 } END { print f }' H1_mp.txt") + 0
if (rolloff ne "nan" && 1.5 * rolloff < top_frequency) { top_frequency = 1.5 * rolloff }
# The response panel: from 0 to where the responses have died down to 1 % of their peak.
stats "hits_time.txt" using (abs($4)) nooutput
response_peak = STATS_max
stats "hits_time.txt" using (abs($4) > 0.01 * response_peak ? $2 : NaN) nooutput
response_end = STATS_max * 1.1

set grid
set tics nomirror
set key top right opaque box lc rgb "#cccccc" samplen 2 spacing 1.1

# The modes' frequencies as dashed lines across a frequency panel.
mark_modes = "\
  unset arrow; \
  do for [i = 1:words(mode_frequencies)] { \
    set arrow from word(mode_frequencies, i) + 0, graph 0 to word(mode_frequencies, i) + 0, graph 1 \
      nohead dt 3 lc rgb '#555555' front \
  }"

do for [kind in "png svg"] {
  if (kind eq "png") {
    set terminal pngcairo size 1500,1420 font "sans,10" noenhanced
    set output out.".png"
  } else {
    set terminal svg size 1500,1420 font "sans,10" dynamic background "white" noenhanced
    set output out.".svg"
  }
  set multiplot title sprintf("vibfrf-lab results in %s: fs %s, windows %s, exponential sigma %s", \
                              folder, fs, windows, sigma)
  panel_w = 0.5
  panel_h = 0.285
  row(i) = 0.955 - i * panel_h

  # --- the hits ---
  set size panel_w, panel_h
  set origin 0, row(1)
  set title "Force of every hit (zoomed on the impacts; hits left out dashed red)"
  set xlabel "time from the hit's first sample (s)"
  set ylabel "force (N)"
  set xrange [first_peak - 0.005 < 0 ? 0 : first_peak - 0.005:last_peak + 0.05]
  plot for [k = 1:nhits] "hits_time.txt" using ($1 == k ? $2 : 1/0):3 with lines \
       lc rgb hit_color(k) dt hit_dash(k) lw (word(used, k) eq "1" ? 1 : 2) title hit_title(k)

  set origin panel_w, row(1)
  set title sprintf("Response of every hit, %s (hits left out dashed red)", word(labels, 1))
  set ylabel sprintf("response (%s)", response_unit)
  set xrange [0:response_end]
  plot for [k = 1:nhits] "hits_time.txt" using ($1 == k ? $2 : 1/0):4 with lines \
       lc rgb hit_color(k) dt hit_dash(k) title hit_title(k)

  # --- the FRF ---
  set xlabel "frequency (Hz)"
  set xrange [0:top_frequency]
  set origin 0, row(2)
  set title sprintf("H1 magnitude, %s%s", form, have_modes ? " (dashed: the fitted modes' synthesis; dotted: their frequencies)" : "")
  set ylabel sprintf("|H1| (%s)", units)
  set logscale y
  set format y "%.0e"
  eval mark_modes
  if (have_modes) {
    plot for [r = 1:nresp] "H1_mp.txt" using 1:(positive(column(2 * r))) with lines lc rgb response_color(r) \
           title word(labels, r), \
         for [r = 1:nresp] synthesis using 1:(positive(sqrt(column(2 * r) ** 2 + column(2 * r + 1) ** 2))) \
           with lines dt 2 lw 1.5 lc rgb "black" title (r == 1 ? "fit" : "")
  } else {
    plot for [r = 1:nresp] "H1_mp.txt" using 1:(positive(column(2 * r))) with lines lc rgb response_color(r) \
           title word(labels, r)
  }
  unset logscale y
  set format y "% g"

  set origin panel_w, row(2)
  set title "H1 phase"
  set ylabel "phase (deg)"
  set yrange [-180:180]
  set ytics 90
  plot for [r = 1:nresp] "H1_mp.txt" using 1:(column(2 * r) > 0 ? column(2 * r + 1) : 1/0) with lines \
       lc rgb response_color(r) title word(labels, r)
  set autoscale y
  set ytics autofreq

  # --- how far to trust it ---
  set origin 0, row(3)
  set title "Coherence (dashed: 0.9)"
  set ylabel "coherence"
  set yrange [0:1.05]
  unset arrow
  set arrow from graph 0, first 0.9 to graph 1, first 0.9 nohead dt 2 lc rgb "#d62728"
  plot for [r = 1:nresp] "coherence.txt" using 1:(column(r + 1)) with lines lc rgb response_color(r) \
       title word(labels, r)
  set autoscale y
  unset arrow

  set origin panel_w, row(3)
  if (have_stabilisation) {
    set title "Stabilisation diagram over the summed |H1| (dotted: the modes chosen)"
    set ylabel "model order"
    set y2label sprintf("sum of |H1| (%s)", units)
    set logscale y2
    set format y2 "%.0e"
    set y2tics
    eval mark_modes
    stats stabilisation using 2 nooutput
    set xrange [STATS_min - 0.03 * (STATS_max - STATS_min + 1):STATS_max + 0.03 * (STATS_max - STATS_min + 1)]
    plot stabilisation using 2:(strcol(4) eq "yes" ? $1 : 1/0) with points pt 7 ps 0.6 lc rgb "#2ca02c" \
           title "stable", \
         stabilisation using 2:(strcol(4) eq "yes" ? 1/0 : $1) with points pt 1 ps 0.5 lc rgb "#aaaaaa" \
           title "not stable", \
         "H1_mp.txt" using 1:(sum [r = 1:nresp] column(2 * r)) axes x1y2 with lines lc rgb "#1f77b4" \
           title "sum of |H1|"
    unset logscale y2
    unset y2tics
    unset y2label
    set format y2 "% g"
    unset arrow
    set xrange [0:top_frequency]
  } else {
    set title "Force autospectrum Gff (where it falls 20 dB the FRF rests on little force)"
    set ylabel "Gff (N^2/Hz)"
    set logscale y
    set format y "%.0e"
    plot "Gff.txt" using 1:(positive($2)) with lines lc rgb "#1f77b4" title "Gff"
    unset logscale y
    set format y "% g"
  }

  # --- the text block ---
  set origin 0, 0
  set size 1, 0.09
  unset title
  unset border
  unset tics
  unset xlabel
  unset ylabel
  unset key
  unset grid
  set xrange [0:1]
  set yrange [0:1]
  set label 1 hits_text at screen 0.02, 0.065 left font "sans,11"
  set label 2 modes_text at screen 0.02, 0.035 left font "sans,11"
  plot 2 notitle
  unset label 1
  unset label 2
  set border
  set tics
  set grid
  set key

  unset multiplot
  unset output
}
