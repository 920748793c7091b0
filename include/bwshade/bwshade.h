/* bwshade: black-and-white shade conversion of BMP pictures.
 *
 * The library's one export. It reads the BMP file at inputPath (1, 4, 8, 16, 24 or 32 bits per
 * pixel), turns every pixel whose brightness (0.3 red + 0.6 green) + 0.1 blue, evaluated in
 * IEEE double precision in that order and truncated, exceeds 127 into pure white, except the
 * pixels of the last column and the last row, and writes the result to outputPath as a 24-bit BMP.
 *
 * It reports nothing: the result is 999 whatever happened. An input that cannot be opened or is
 * refused yields a 1 x 1 white picture; an output that cannot be created yields no file. A path
 * that cannot be converted exactly to the platform's narrow form is treated as one that cannot be
 * opened, never as another name. Null paths are allowed and mean "no file".
 */
#ifndef BWSHADE_BWSHADE_H
#define BWSHADE_BWSHADE_H

#include <wchar.h>

#if defined(_WIN32)
#define BWSHADE_EXPORT
#else
#define BWSHADE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Converts inputPath to a black-and-white shade picture at outputPath; always returns 999. */
BWSHADE_EXPORT int BMP2BWShade(const wchar_t* inputPath, const wchar_t* outputPath);

#ifdef __cplusplus
}
#endif

#endif /* BWSHADE_BWSHADE_H */
