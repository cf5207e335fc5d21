#pragma once
// The animated join: every input keeps its frames and timing, and the output plays them all
// together. The output's frames change wherever any input changes frame; shorter animations loop
// (or, with holdLast, stop on their last frame) within a cycle chosen from the inputs' cycles, and
// a still picture shows throughout. Each output frame is the still join of the frames showing at
// that moment: same arrangement, reduction and background, and parts cut as for stills, every
// part animated on the same timeline. The converter takes each input apart into frames and
// encodes the composed frames with one palette; both pass through the job's scratch folder one
// frame at a time, so memory does not grow with the number of frames (the disk holds every
// input's frames and one part's composed frames as bitmaps while the job runs).
//
// Failures are reported as in the still join, under the same step numbers: an input that cannot
// be taken apart is left out, anything failing later writes nothing.

#include "join/join_job.h"
#include "join/join_options.h"
#include "platform/error_report.h"

namespace join {

// The step that lays out the output's timeline from the inputs' timing.
inline constexpr int kPlanTimeline = 280;

// Runs one animated job with `options` (GIF output). Its result also says which cycle was chosen.
JoinResult JoinAnimated(JoinHost& host, platform::ErrorSink& errors, JoinOptions options);

}  // namespace join
