// The strict dialect: what LoadFromFile and the export read, as the first version of the library
// read it. A policy over the one header parser: which header bytes it takes, how it reads the
// fields and what it refuses.
#ifndef BWSHADE_BMP_STRICT_HEADERS_H
#define BWSHADE_BMP_STRICT_HEADERS_H

#include "bmp/bmp_layout.h"
#include "bmp/byte_stream.h"
#include "bwshade/load_report.h"

namespace bwshade {

// Judges two headers read in full: kLoaded when the strict dialect reads their rows, else why not.
LoadOutcome JudgeStrictHeaders(const FileHeader& fileHeader, const InfoHeader& infoHeader);

// Reads the two headers from the source's first byte and judges them. The report's outcome is
// kLoaded when the rows can be read, else why they cannot; headersComplete becomes true once the
// info header's fields were all read.
LoadReport ReadStrictHeaders(ByteSource& source, BmpLayout& layout, bool& headersComplete);
// After headers that ReadStrictHeaders accepted: reads the colour table or masks, then skips to
// the pixel data.
void ReadStrictTableAndMasks(ByteSource& source, BmpLayout& layout);

}  // namespace bwshade

#endif  // BWSHADE_BMP_STRICT_HEADERS_H
