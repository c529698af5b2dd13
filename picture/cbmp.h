// CBmp reads one picture file (cert.bmp, oemDeviceIconHS.bmp) and paints it. Decoding goes
// through Qt's BMP reader only, and the size and offsets written in the file are never used to
// allocate or to address memory: a file larger than kMaxFileBytes, or a picture declared wider or
// taller than kMaxSide pixels, is refused before any pixel is decoded, and a picture whose pixel
// data lies beyond the end of the file (truncated, or a lying offset) or is run-length compressed
// (whose decoding may leave pixels unwritten) is refused as well. Colour tables (1, 4 and 8 bits)
// and direct colours (16, 24 and 32 bits) come out as one QImage in a 32-bit format. A missing,
// unreadable, oversized or broken file makes Load return false without any message, and an
// unloaded CBmp paints nothing, so a page simply shows no picture. Paint draws at the picture's
// natural size times the window's scale factor; Scaled gives the square image a list view shows
// at its icon size. Both show the picture with its plain background transparent
// (ClearBackground), so it sits on a dark theme as on a light one; Image is the file's pixels.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <string>

class QPainter;

namespace qs {

class CBmp {
 public:
  // Limits for any picture we read: far above what the shipped pictures need.
  static constexpr int64_t kMaxFileBytes = 4 * 1024 * 1024;
  static constexpr int kMaxSide = 1024;

  // Reads and decodes the file; false, silently, when it is missing or not an acceptable BMP.
  // A failed load leaves the CBmp empty, also when it held a picture before.
  bool Load(const std::string& fileName);

  bool IsLoaded() const { return !image_.isNull(); }
  // Width and height in pixels of the decoded picture; (0, 0) when nothing is loaded.
  QSize Size() const { return image_.size(); }
  const QImage& Image() const { return image_; }

  // Draws the picture, background cleared, with its top-left corner at topLeft, at its natural
  // size times scale. Does nothing when nothing is loaded.
  void Paint(QPainter& painter, const QPoint& topLeft, double scale) const;

  // The picture, background cleared, scaled smoothly to side x side pixels (a list view's icon);
  // a null image when nothing is loaded or side is not positive.
  QImage Scaled(int side) const;

 private:
  QImage image_;
  QImage shown_;  // image_ with its background cleared
};

}  // namespace qs
