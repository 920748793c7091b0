// The one judgement of a file's headers, used by the load and by hosts that check first.
#include "bmp/bit_depths.h"
#include "bmp/file_stream.h"
#include "bmp/header_fields.h"
#include "bmp/row_layout.h"
#include "bwshade/bmp_format.h"
#include "bwshade/image_limits.h"

namespace bwshade {

// Tests run from the signature to the size and the first failure is the verdict, so a file with
// several faults gets the earliest. RowLength is asked last, when depth and width have already
// passed.
HeaderVerdict CheckHeaders(const FileHeader& fileHeader, const InfoHeader& infoHeader) {
  if (fileHeader.bfType != kBmpSignature) return HeaderVerdict::kNotBmp;
  // Bit fields pass at 16 bits only: a 32-bit file with compression 3 is refused here for its
  // compression, not later for its depth.
  const bool compressionAccepted =
      infoHeader.biCompression == kCompressionRgb ||
      (infoHeader.biCompression == kCompressionBitfields && infoHeader.biBitCount == 16);
  if (!compressionAccepted) return HeaderVerdict::kUnsupportedCompression;
  if (!IsSupportedDepth(infoHeader.biBitCount)) return HeaderVerdict::kUnsupportedBitCount;
  if (infoHeader.biWidth <= 0 || infoHeader.biHeight <= 0) return HeaderVerdict::kBadDimensions;
  // A row length of 0 counts as too large, even when the pixel count is within the limit.
  if (!IsStorableSize(infoHeader.biWidth, infoHeader.biHeight) ||
      RowLength(infoHeader.biBitCount, infoHeader.biWidth) == 0) {
    return HeaderVerdict::kTooLarge;
  }
  return HeaderVerdict::kAccepted;
}

namespace {

HeaderVerdict InspectSource(ByteSource& source) {
  FileHeader fileHeader;
  InfoHeader infoHeader;
  const bool signatureRead = ReadSignature(source, fileHeader);
  // Judged before the other fields, so a short file of another kind is reported as not a BMP,
  // while a file holding just "BM" goes on and ends as truncated.
  if (signatureRead && fileHeader.bfType != kBmpSignature) return HeaderVerdict::kNotBmp;
  const bool fileHeaderRead = ReadFileHeaderAfterSignature(source, fileHeader);
  const bool infoHeaderRead = ReadInfoHeaderFields(source, infoHeader);
  // A field that did not arrive keeps its constructor value, and for bfType that is the valid
  // signature; without this test an empty file would pass the signature check in CheckHeaders.
  if (!signatureRead || !fileHeaderRead || !infoHeaderRead) return HeaderVerdict::kTruncatedHeader;
  return CheckHeaders(fileHeader, infoHeader);
}

}  // namespace

HeaderVerdict InspectBmpFile(const char* path) {
  FileStream stream(path, "rb");
  if (!stream.IsOpen()) return HeaderVerdict::kCannotOpen;
  FileSource source(stream.Get());
  return InspectSource(source);
}

HeaderVerdict InspectBmpMemory(const std::uint8_t* data, std::size_t size) {
  // A null pointer with size 0 is let through as empty data and ends as a truncated header.
  if (data == nullptr && size > 0) return HeaderVerdict::kCannotOpen;
  MemorySource source(data, size);
  return InspectSource(source);
}

const char* DescribeVerdict(HeaderVerdict verdict) {
  switch (verdict) {
    case HeaderVerdict::kAccepted:
      return "accepted";
    case HeaderVerdict::kCannotOpen:
      return "cannot be opened";
    case HeaderVerdict::kNotBmp:
      return "not a BMP file (it does not start with \"BM\")";
    case HeaderVerdict::kTruncatedHeader:
      return "file ends inside the BMP headers";
    case HeaderVerdict::kUnsupportedCompression:
      return "unsupported compression (only uncompressed, or bit fields at 16 bits)";
    case HeaderVerdict::kUnsupportedBitCount:
      return "unsupported bits per pixel (1, 4, 8, 16, 24 or 32 are read)";
    case HeaderVerdict::kBadDimensions:
      return "width and height must be positive (top-down files are not read)";
    case HeaderVerdict::kTooLarge:
      return "picture too large (at most 2^28 pixels)";
  }
  // Reached only by a value that is none of the enumerators.
  return "unknown";
}

}  // namespace bwshade
