#include "image/column_codecs.h"

#include <algorithm>
#include <cstring>

#include "bmp/cpu_features.h"

// Pixels are moved as words with blue in the low byte.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the column codecs assume little-endian words"
#endif

// GCC and Clang lower the generic vector shuffles to each target's own instructions (SSSE3 or
// AVX2 byte shuffles, NEON on AArch64, plain code elsewhere); x86-64 keeps a form for each. Each
// form takes the whole walk inlined, so that every tile is compiled for its instructions.
#if defined(__GNUC__)
#define BWSHADE_VECTOR_TILES 1
#endif
#if defined(__GNUC__) && !defined(__clang__)
#define BWSHADE_WHOLE_WALK __attribute__((flatten))
#else
#define BWSHADE_WHOLE_WALK
#endif
// Clang cannot flatten a function of another target, so the walk's parts are inlined each on its
// own.
#if defined(__GNUC__)
#define BWSHADE_INLINE inline __attribute__((always_inline))
#else
#define BWSHADE_INLINE inline
#endif

namespace bwshade {
namespace {

constexpr int kTile = 4;

BWSHADE_INLINE std::uint8_t* PixelBytes(std::uint8_t* rows, std::size_t rowLength, int i, int x,
                                        int bytes) {
  return rows + rowLength * static_cast<std::size_t>(i) + static_cast<std::size_t>(x * bytes);
}
BWSHADE_INLINE const std::uint8_t* PixelBytes(const std::uint8_t* rows, std::size_t rowLength,
                                              int i, int x, int bytes) {
  return rows + rowLength * static_cast<std::size_t>(i) + static_cast<std::size_t>(x * bytes);
}

BWSHADE_INLINE Pixel* ColumnOf(const ColumnRun& run, int x) {
  return run.storage + run.columnStride * static_cast<std::size_t>(x);
}

BWSHADE_INLINE Pixel& ColumnPixel(const ColumnRun& run, int x, int i) {
  return ColumnOf(run, x)[run.firstY + i * run.step];
}

BWSHADE_INLINE void DecodePixel(int bytesPerPixel, const std::uint8_t* bytes, Pixel& pixel) {
  pixel = Pixel{bytes[0], bytes[1], bytes[2], bytesPerPixel == 4 ? bytes[3] : std::uint8_t{0}};
}

BWSHADE_INLINE void EncodePixel(int bytesPerPixel, const Pixel& pixel, std::uint8_t* bytes) {
  std::memcpy(bytes, &pixel, static_cast<std::size_t>(bytesPerPixel));
}

#if defined(BWSHADE_VECTOR_TILES)

using Words = std::uint32_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(16)));

// Four 16-byte vectors, one row or one column of a tile each, turned the other way.
BWSHADE_INLINE void Transpose(Words (&tile)[kTile]) {
  const Words low01 = __builtin_shufflevector(tile[0], tile[1], 0, 4, 1, 5);
  const Words high01 = __builtin_shufflevector(tile[0], tile[1], 2, 6, 3, 7);
  const Words low23 = __builtin_shufflevector(tile[2], tile[3], 0, 4, 1, 5);
  const Words high23 = __builtin_shufflevector(tile[2], tile[3], 2, 6, 3, 7);
  tile[0] = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
  tile[1] = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
  tile[2] = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
  tile[3] = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
}

// Four pixels of a row; at 3 bytes a pixel the 16 bytes read reach 4 bytes past them.
template <int kBytes>
BWSHADE_INLINE Words LoadRowPixels(const std::uint8_t* bytes) {
  Bytes loaded;
  std::memcpy(&loaded, bytes, sizeof loaded);
  if constexpr (kBytes == 3) {
    const Bytes zero{};
    loaded =
        __builtin_shufflevector(loaded, zero, 0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
  }
  return reinterpret_cast<Words>(loaded);
}

template <int kBytes>
BWSHADE_INLINE void StoreRowPixels(Words pixels, std::uint8_t* bytes) {
  if constexpr (kBytes == 3) {
    const Bytes packed =
        __builtin_shufflevector(reinterpret_cast<Bytes>(pixels), reinterpret_cast<Bytes>(pixels), 0,
                                1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0);
    std::memcpy(bytes, &packed, 12);
  } else {
    std::memcpy(bytes, &pixels, sizeof pixels);
  }
}

// The tile's rows in the order of their image rows, top first, and that top row.
BWSHADE_INLINE int TileRowInImageOrder(const ColumnRun& run, int k) {
  return run.step > 0 ? k : kTile - 1 - k;
}
BWSHADE_INLINE int TileTopRow(const ColumnRun& run, int i) {
  return run.firstY + (run.step > 0 ? i : -(i + kTile - 1));
}

template <int kBytes>
BWSHADE_INLINE void DecodeTile(const std::uint8_t* rows, std::size_t rowLength, int i, int x,
                               const ColumnRun& run) {
  Words tile[kTile];
  for (int k = 0; k < kTile; ++k) {
    tile[k] = LoadRowPixels<kBytes>(
        PixelBytes(rows, rowLength, i + TileRowInImageOrder(run, k), x, kBytes));
  }
  Transpose(tile);
  const int top = TileTopRow(run, i);
  for (int k = 0; k < kTile; ++k) std::memcpy(ColumnOf(run, x + k) + top, &tile[k], sizeof tile[k]);
}

template <int kBytes>
BWSHADE_INLINE void EncodeTile(const ColumnRun& run, int i, int x, std::uint8_t* rows,
                               std::size_t rowLength) {
  Words tile[kTile];
  const int top = TileTopRow(run, i);
  for (int k = 0; k < kTile; ++k) std::memcpy(&tile[k], ColumnOf(run, x + k) + top, sizeof tile[k]);
  Transpose(tile);
  for (int k = 0; k < kTile; ++k) {
    StoreRowPixels<kBytes>(tile[k],
                           PixelBytes(rows, rowLength, i + TileRowInImageOrder(run, k), x, kBytes));
  }
}

#else

template <int kBytes>
BWSHADE_INLINE void DecodeTile(const std::uint8_t* rows, std::size_t rowLength, int i, int x,
                               const ColumnRun& run) {
  for (int r = i; r < i + kTile; ++r) {
    for (int c = x; c < x + kTile; ++c) {
      DecodePixel(kBytes, PixelBytes(rows, rowLength, r, c, kBytes), ColumnPixel(run, c, r));
    }
  }
}

template <int kBytes>
BWSHADE_INLINE void EncodeTile(const ColumnRun& run, int i, int x, std::uint8_t* rows,
                               std::size_t rowLength) {
  for (int r = i; r < i + kTile; ++r) {
    for (int c = x; c < x + kTile; ++c) {
      EncodePixel(kBytes, ColumnPixel(run, c, r), PixelBytes(rows, rowLength, r, c, kBytes));
    }
  }
}

#endif

// Pixels outside whole tiles: the last rows of an odd count, the last columns of a row, and at
// 3 bytes a pixel the tiles whose 16-byte reads would pass the end of the rows.
template <int kBytes>
BWSHADE_INLINE int TiledWidth(const ColumnRun& run, std::size_t rowLength) {
  int tiled = run.width / kTile * kTile;
  if (kBytes == 3) {
    while (tiled > 0 && static_cast<std::size_t>(tiled) * 3 + 4 > rowLength) tiled -= kTile;
  }
  return tiled;
}

// Columns lie far apart, so the hardware cannot see the next band's runs coming: they are asked
// for a few bands ahead, one cache line of 16 pixels at a time.
constexpr int kPrefetchAhead = 8 * kTile;
constexpr int kLinePixels = 16;

BWSHADE_INLINE void PrefetchBand(const ColumnRun& run, int count, int x) {
#if defined(__GNUC__)
  const int top = run.step > 0 ? run.firstY : run.firstY - count + 1;
  for (int c = x; c < x + kTile && c < run.width; ++c) {
    for (int i = 0; i < count + kLinePixels; i += kLinePixels) {
      __builtin_prefetch(ColumnOf(run, c) + top + std::min(i, count - 1));
    }
  }
#else
  (void)run, (void)count, (void)x;
#endif
}

// Calls tile(i, x) for the whole tiles of count rows, a band of 4 columns at a time so that
// each column is written in one run, and pixel(i, x) for every other pixel.
template <typename Tile, typename Single>
BWSHADE_INLINE void WalkTiles(const ColumnRun& run, int count, int tiledWidth, Tile tile,
                              Single single) {
  const int tiledRows = count / kTile * kTile;
  for (int x = 0; x < tiledWidth; x += kTile) {
    PrefetchBand(run, count, x + kPrefetchAhead);
    for (int i = 0; i < tiledRows; i += kTile) tile(i, x);
  }
  for (int i = 0; i < count; ++i) {
    for (int x = i < tiledRows ? tiledWidth : 0; x < run.width; ++x) single(i, x);
  }
}

template <int kBytes>
BWSHADE_INLINE void DecodeRows(const std::uint8_t* rows, std::size_t rowLength, int count,
                               const ColumnRun& run) {
  WalkTiles(
      run, count, TiledWidth<kBytes>(run, rowLength),
      [&](int i, int x) { DecodeTile<kBytes>(rows, rowLength, i, x, run); },
      [&](int i, int x) {
        DecodePixel(kBytes, PixelBytes(rows, rowLength, i, x, kBytes), ColumnPixel(run, x, i));
      });
}

template <int kBytes>
BWSHADE_INLINE void EncodeRows(const ColumnRun& run, int count, std::uint8_t* rows,
                               std::size_t rowLength) {
  // Stores write only data bytes, so every tile counts.
  WalkTiles(
      run, count, run.width / kTile * kTile,
      [&](int i, int x) { EncodeTile<kBytes>(run, i, x, rows, rowLength); },
      [&](int i, int x) {
        EncodePixel(kBytes, ColumnPixel(run, x, i), PixelBytes(rows, rowLength, i, x, kBytes));
      });
}

BWSHADE_INLINE void DecodeAnyRows(int bytesPerPixel, const std::uint8_t* rows,
                                  std::size_t rowLength, int count, const ColumnRun& run) {
  if (bytesPerPixel == 3) {
    DecodeRows<3>(rows, rowLength, count, run);
  } else {
    DecodeRows<4>(rows, rowLength, count, run);
  }
}

BWSHADE_INLINE void EncodeAnyRows(int bytesPerPixel, const ColumnRun& run, int count,
                                  std::uint8_t* rows, std::size_t rowLength) {
  if (bytesPerPixel == 3) {
    EncodeRows<3>(run, count, rows, rowLength);
  } else {
    EncodeRows<4>(run, count, rows, rowLength);
  }
}

// Rows into columns or back, in one function so that each processor has one form of both walks;
// rows are only read on the way into the columns.
BWSHADE_INLINE void MoveRows(bool intoColumns, int bytesPerPixel, std::uint8_t* rows,
                             std::size_t rowLength, int count, const ColumnRun& run) {
  if (intoColumns) {
    DecodeAnyRows(bytesPerPixel, rows, rowLength, count, run);
  } else {
    EncodeAnyRows(bytesPerPixel, run, count, rows, rowLength);
  }
}

// Each processor's form, the whole walk compiled for its instructions.
BWSHADE_WHOLE_WALK void MoveRowsBaseline(bool intoColumns, int bytesPerPixel, std::uint8_t* rows,
                                         std::size_t rowLength, int count, const ColumnRun& run) {
  MoveRows(intoColumns, bytesPerPixel, rows, rowLength, count, run);
}

#if defined(BWSHADE_X86_KERNELS)
__attribute__((target("ssse3"))) BWSHADE_WHOLE_WALK void MoveRowsSsse3(
    bool intoColumns, int bytesPerPixel, std::uint8_t* rows, std::size_t rowLength, int count,
    const ColumnRun& run) {
  MoveRows(intoColumns, bytesPerPixel, rows, rowLength, count, run);
}

__attribute__((target("avx2"))) BWSHADE_WHOLE_WALK void MoveRowsAvx2(
    bool intoColumns, int bytesPerPixel, std::uint8_t* rows, std::size_t rowLength, int count,
    const ColumnRun& run) {
  MoveRows(intoColumns, bytesPerPixel, rows, rowLength, count, run);
}
#endif

using RowsMover = void (*)(bool, int, std::uint8_t*, std::size_t, int, const ColumnRun&);

const KernelForm<RowsMover> kMovers[] = {
    {VectorLevel::kBaseline, MoveRowsBaseline},
#if defined(BWSHADE_X86_KERNELS)
    {VectorLevel::kSsse3, MoveRowsSsse3},
    {VectorLevel::kAvx2, MoveRowsAvx2},
#endif
};

RowsMover MoverNow() {
  static const auto forms = FormsByLevel(kMovers);
  return FormNow(forms);
}

}  // namespace

void DecodeRowsIntoColumns(int bytesPerPixel, const std::uint8_t* rows, std::size_t rowLength,
                           int count, const ColumnRun& run) {
  MoverNow()(true, bytesPerPixel, const_cast<std::uint8_t*>(rows), rowLength, count, run);
}

void EncodeColumnsIntoRows(int bytesPerPixel, const ColumnRun& run, int count, std::uint8_t* rows,
                           std::size_t rowLength) {
  MoverNow()(false, bytesPerPixel, rows, rowLength, count, run);
}

}  // namespace bwshade
