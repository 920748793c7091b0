// The headers of the BMP files that other programs write, judged and turned into the layout the
// row codecs read: Windows info headers of 40, 52, 56, 108 and 124 bytes, OS/2 1.x (12 bytes) and
// OS/2 2.x (16 to 64 bytes), bit fields and their masks, colour tables of any length.
#ifndef BWSHADE_BMP_VARIANT_HEADERS_H
#define BWSHADE_BMP_VARIANT_HEADERS_H

#include "bmp/bmp_layout.h"
#include "bmp/byte_stream.h"
#include "bwshade/load_report.h"

namespace bwshade {

// Reads from the source's first byte through the masks and the colour table, then skips to the
// pixel data. The report's outcome is kLoaded when the rows can be read, else why they cannot;
// headersComplete becomes true once the info header's fields were all read.
LoadReport ReadVariantHeaders(ByteSource& source, BmpLayout& layout, bool& headersComplete);

}  // namespace bwshade

#endif  // BWSHADE_BMP_VARIANT_HEADERS_H
