// The shade job on a stream: a BMP picture read row by row, whitened and written as a 24-bit BMP,
// in O(row) memory. The export and bmp2bw both run it.
#ifndef BWSHADE_EXPORT_SHADE_STREAM_H
#define BWSHADE_EXPORT_SHADE_STREAM_H

#include "bmp/bmp_reader.h"
#include "bmp/byte_stream.h"
#include "bwshade/load_report.h"

namespace bwshade {

// After reader.ReadHeaders() accepted the picture: reads every row, whitens all but the last
// column and row, and writes the 24-bit picture (reader's size and resolution) to sink. False
// when a write failed or a buffer could not be had, which nothing was written without;
// reader.Report() says how the load went. Top-down rows are held whole, to be written bottom-up.
bool WriteShadedPicture(BmpReader& reader, ByteSink& sink);

// WriteShadedPicture's bytes, but on a sink that seeks a top-down picture is written a few rows
// at a time, each block placed at its offset in the bottom-up output, instead of held whole.
bool WriteShadedPictureSeeking(BmpReader& reader, ByteSink& sink);

// What the export writes for a picture it could not load: one white pixel, at the file's
// resolution when the headers were read in full.
bool WriteRefusedPicture(const BmpReader& reader, ByteSink& sink);

}  // namespace bwshade

#endif  // BWSHADE_EXPORT_SHADE_STREAM_H
