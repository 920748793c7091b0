// Writing the picture of an input in the output form asked for, through the module's own steps
// (the shade filter's row kernel, the row ditherer, the codec writer), so that the bytes are those
// of a load, ApplyBWShade (unless --no-shade), ChangeBitDepth, Dither and a save with the form's
// options; with --fit, of a Rescale('F') right after the load.
#ifndef BWSHADE_TOOLS_FORMED_PICTURE_H
#define BWSHADE_TOOLS_FORMED_PICTURE_H

#include "bmp/bmp_reader.h"
#include "bmp/byte_stream.h"
#include "tools/output_form.h"

namespace bmp2bw {

// After reader.ReadHeaders() accepted the picture: reads every row and writes the picture in the
// form to sink. Rows stream a few at a time, but for the cases that need the whole picture: an
// input stored top row first under error diffusion (which runs from the bottom row up), rows
// that come in the order opposite to the output's on a sink that cannot seek or in run-length
// rows, and --fit (the input and its rescaled picture). False when a write failed or memory
// could not be had; reader.Report() says how the load went.
bool WriteFormedPicture(bwshade::BmpReader& reader, const OutputForm& form,
                        bwshade::ByteSink& sink);

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_FORMED_PICTURE_H
