// Whether an output that is there already holds what a conversion writes, for --skip-existing.
#ifndef BWSHADE_TOOLS_COMPLETE_PICTURE_H
#define BWSHADE_TOOLS_COMPLETE_PICTURE_H

#include <string>

namespace bmp2bw {

// True for a regular file that reads as a BMP picture to its end: what an earlier run would have
// left. Uncompressed rows must fit in the file, whose size must be bfSize; run-length coded rows
// (which have no length of their own) are decoded up to their end of bitmap, a row at a time. A
// cut-short or empty file, a folder, a FIFO (never opened here: that would wait for a writer) or
// anything else is not.
bool IsCompletePicture(const std::string& name);

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_COMPLETE_PICTURE_H
