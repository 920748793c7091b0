// Bounds that several parts of bmp2bw share.
#ifndef BWSHADE_TOOLS_TOOL_LIMITS_H
#define BWSHADE_TOOLS_TOOL_LIMITS_H

#include <cstddef>

namespace bmp2bw {

// Conversions at one time; each holds at most one unfinished output.
constexpr int kMostJobs = 256;

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_TOOL_LIMITS_H
