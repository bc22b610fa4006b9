// `average --continuous`: every input holds one long recording with several impacts, cut here
// into hits of one length before they are averaged.
#pragma once

#include "lab/cli/average_command.hpp"
#include "lab/io/recordings.hpp"

namespace vibfrf::lab {

// Each recording cut into hits by the force trigger, the pre-trigger, the length (given, or the
// shortest interval between consecutive impacts over all recordings) and the hold-off; every hit
// starts at its own time. Tells on the console what was found; a hit that would start before its
// recording or run past its end is left out with a warning. Throws an input Failure naming the
// recording when its force never reaches the trigger level, and when no hit is left.
Recordings cut_recordings(Recordings recordings, const AverageOptions& options);

}  // namespace vibfrf::lab
