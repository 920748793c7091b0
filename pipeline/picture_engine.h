// The picture pipeline's one engine: rows from a reader or an image, through the steps, into the
// codec writer on a byte sink, streamed, placed or held by the policy of
// bwshade/picture_pipeline.h. The export and the public pipeline both run it.
#ifndef BWSHADE_PIPELINE_PICTURE_ENGINE_H
#define BWSHADE_PIPELINE_PICTURE_ENGINE_H

#include "bmp/bmp_reader.h"
#include "bmp/byte_stream.h"
#include "bwshade/picture_pipeline.h"

namespace bwshade {

// True when the steps are the export's: the shade into a plain 24-bit file of the same size.
bool IsShadeOnly(const PictureSteps& steps);

// After reader.ReadHeaders() accepted the picture: reads every row and writes the picture that
// the steps make of it to sink. False when a write failed, memory could not be had or (without
// steps.writeCutShort) the data was cut short; reader.Report() says how the load went.
bool WritePicture(BmpReader& reader, const PictureSteps& steps, ByteSink& sink);

// The same for a whole image's pixels and resolution.
bool WriteImagePicture(const RasterImage& image, const PictureSteps& steps, ByteSink& sink);

// What the export writes for a picture it could not load: one white pixel, at the file's
// resolution when the headers were read in full.
bool WriteRefusedPicture(const BmpReader& reader, ByteSink& sink);

}  // namespace bwshade

#endif  // BWSHADE_PIPELINE_PICTURE_ENGINE_H
