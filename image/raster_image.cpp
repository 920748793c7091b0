// The image record: size, pixel storage, bit depth and colour table.
#include "bwshade/raster_image.h"

#include <algorithm>
#include <new>

#include "bmp/bit_depths.h"
#include "bmp/size_arithmetic.h"
#include "image/pixel_storage.h"

namespace bwshade {
namespace {

constexpr Pixel kWhite{255, 255, 255, 0};

// A table exists only at the indexed depths and then holds 2^depth entries.
bool TableHolds(int bitDepth, const Pixel* palette, int index) {
  return IsIndexedDepth(bitDepth) && palette != nullptr && index >= 0 &&
         index < IntegerPower(2, bitDepth);
}

int Clamp(int value, int size) { return std::max(std::min(value, size - 1), 0); }

// The pixel count of a stored size, which was checked to fit when its storage was obtained.
std::size_t StoredPixels(int width, int height) {
  std::size_t pixelCount = 0;
  MultiplySizes(static_cast<std::size_t>(width), static_cast<std::size_t>(height), pixelCount);
  return pixelCount;
}

}  // namespace

RasterImage::RasterImage()
    : bitDepth(24),
      width(1),
      height(1),
      pixelStorage(&singlePixel),
      palette(nullptr),
      xResolution(0),
      yResolution(0),
      singlePixel(kWhite) {}

RasterImage::~RasterImage() {
  ReleaseStorage();
  delete[] palette;
}

RasterImage::RasterImage(RasterImage&& source) noexcept : RasterImage() { TakeFrom(source); }

RasterImage& RasterImage::operator=(RasterImage&& source) noexcept {
  if (&source != this) {
    ReleaseStorage();
    delete[] palette;
    pixelStorage = &singlePixel;
    palette = nullptr;
    TakeFrom(source);
  }
  return *this;
}

// Moves everything of source here (this holds nothing of its own) and leaves source the default
// image. A one-pixel image keeps its pixel inside itself, so that pixel is copied.
void RasterImage::TakeFrom(RasterImage& source) noexcept {
  bitDepth = source.bitDepth;
  width = source.width;
  height = source.height;
  singlePixel = source.singlePixel;
  pixelStorage = source.pixelStorage == &source.singlePixel ? &singlePixel : source.pixelStorage;
  palette = source.palette;
  xResolution = source.xResolution;
  yResolution = source.yResolution;
  source.bitDepth = 24;
  source.width = 1;
  source.height = 1;
  source.singlePixel = kWhite;
  source.pixelStorage = &source.singlePixel;
  source.palette = nullptr;
  source.xResolution = 0;
  source.yResolution = 0;
}

// One-pixel images keep their pixel inside the record: that needs no allocation, so the default
// image, and a moved-from one, cannot fail.
Pixel* RasterImage::ObtainStorage(std::size_t pixelCount) {
  return pixelCount == 1 ? &singlePixel : AllocatePixelStorage(pixelCount);
}

void RasterImage::ReleaseStorage() {
  if (pixelStorage != &singlePixel) ReleasePixelStorage(pixelStorage, StoredPixels(width, height));
}

int RasterImage::Width() const { return width; }
int RasterImage::Height() const { return height; }
int RasterImage::BitDepth() const { return bitDepth; }

// Column x starts x * height pixels into the storage; that count is within the stored size.
Pixel* RasterImage::Column(int x) const {
  return pixelStorage + static_cast<std::size_t>(x) * static_cast<std::size_t>(height);
}

Pixel& RasterImage::PixelAt(int x, int y) { return Column(Clamp(x, width))[Clamp(y, height)]; }

const Pixel& RasterImage::PixelAt(int x, int y) const {
  return Column(Clamp(x, width))[Clamp(y, height)];
}

Pixel* RasterImage::ColumnPixels(int x) { return Column(Clamp(x, width)); }
const Pixel* RasterImage::ColumnPixels(int x) const { return Column(Clamp(x, width)); }

bool RasterImage::Resize(int newWidth, int newHeight) {
  if (!Reallocate(newWidth, newHeight)) return false;
  std::fill(pixelStorage, pixelStorage + StoredPixels(width, height), kWhite);
  return true;
}

bool RasterImage::Reallocate(int newWidth, int newHeight) {
  if (!IsStorableSize(newWidth, newHeight)) return false;
  std::size_t pixelCount = 0;
  std::size_t storageBytes = 0;
  if (!MultiplySizes(static_cast<std::size_t>(newWidth), static_cast<std::size_t>(newHeight),
                     pixelCount) ||
      !MultiplySizes(pixelCount, sizeof(Pixel), storageBytes)) {
    return false;
  }
  // The new storage is obtained before the old is released, so a refusal changes nothing.
  Pixel* newStorage = ObtainStorage(pixelCount);
  if (newStorage == nullptr) return false;
  if (newStorage != pixelStorage) ReleaseStorage();
  pixelStorage = newStorage;
  width = newWidth;
  height = newHeight;
  return true;
}

bool RasterImage::InstallPalette() {
  delete[] palette;
  palette = nullptr;
  if (!IsIndexedDepth(bitDepth)) return true;
  palette = new (std::nothrow) Pixel[static_cast<std::size_t>(IntegerPower(2, bitDepth))];
  return palette != nullptr && FillStandardPalette();
}

bool RasterImage::ChangeBitDepth(int depth) {
  if (!IsSupportedDepth(depth)) return false;
  bitDepth = depth;
  return InstallPalette();
}

int RasterImage::PaletteSize() const {
  // 2^32 does not fit the result, so 32 bits reports as many colours as 24 bits can show.
  return IntegerPower(2, bitDepth == 32 ? 24 : bitDepth);
}

Pixel RasterImage::PaletteEntry(int index) const {
  return TableHolds(bitDepth, palette, index) ? palette[index] : kWhite;
}

bool RasterImage::SetPaletteEntry(int index, Pixel colour) {
  if (!TableHolds(bitDepth, palette, index)) return false;
  palette[index] = colour;
  return true;
}

}  // namespace bwshade
