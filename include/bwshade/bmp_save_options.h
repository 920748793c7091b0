// The forms in which a save or a row writer writes a BMP file.
#ifndef BWSHADE_BMP_SAVE_OPTIONS_H
#define BWSHADE_BMP_SAVE_OPTIONS_H

namespace bwshade {

// BmpSaveOptions{} writes exactly the bytes of the plain saves.
//
// v5Header writes the 124-byte header with the sRGB colour space and no profile. At 32 bits the
// rows are bit fields with red, green, blue and alpha masks (0x00FF0000, 0x0000FF00, 0x000000FF,
// 0xFF000000), so that other programs read the fourth byte as alpha; at 16 bits the 5-6-5 masks
// stand in the header itself (none follow it); plain 5-5-5 rows and the other depths keep their
// rows, with masks of 0 in the header.
// runLength writes RLE8 or RLE4 codes: encoded runs, absolute runs, an end of line after every
// row and an end of bitmap; a row that does not compress takes at most 2 bytes per 252 pixels
// and 6 bytes over its uncompressed data. biSizeImage and bfSize state the coded sizes, which
// are written once the rows are done, so the output has to be seekable (memory, a file; not a
// pipe).
// twoBit writes a 4-bit image at 2 bits per pixel, with its entries 0 to 3 as the file's table
// (four greys 0, 85, 170 and 255 make the standard 2-bit table): a save fails before a file is
// opened when the image is not 4-bit or a pixel's index (as the 4-bit save chooses it) is above
// 3. Run-length coding has no 2-bit form: runLength changes nothing there. The row writer takes
// depth 2 itself and leaves this member aside.
// opaque writes the fourth byte of every 32-bit pixel as 255, so that a picture without alpha is
// seen under the 124-byte header's alpha mask; saves and the row writer alike.
struct BmpSaveOptions {
  bool v5Header = false;   // a 124-byte header; at 32 bits with red, green, blue and alpha masks
  bool runLength = false;  // RLE8 at 8 bits, RLE4 at 4 bits; no effect at other depths
  bool topDown = false;    // rows top first (negative height); with runLength the save fails
                           // (at 4 and 8 bits, before a file is opened)
  bool rgb555 = false;     // 16 bits as plain 5-5-5 (no bit fields) instead of 5-6-5 bit fields
  bool twoBit = false;     // a 4-bit image of entries 0 to 3 only, written at 2 bits
  bool opaque = false;     // 32-bit pixels written with alpha 255
};

// True for the depths written with a colour table: 1, 4 and 8 bits.
bool HasColourTable(int depth);
// False for the one form no reader expects: run-length coded rows (at 4 and 8 bits) top-down.
bool IsWritableForm(int depth, const BmpSaveOptions& options);

}  // namespace bwshade

#endif  // BWSHADE_BMP_SAVE_OPTIONS_H
