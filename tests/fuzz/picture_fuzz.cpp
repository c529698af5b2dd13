// Reads arbitrary bytes as a picture file, then paints it and scales it as the pages and the
// device list do. A loaded picture must respect the painter's limits.
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <cstdint>
#include <fstream>

#include "picture/cbmp.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool entered = false;
  if (!entered) {
    entered = true;
    qs::fuzz::EnterScratchDirectory("picture");
  }
  {
    std::ofstream out("cert.bmp", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qs::CBmp picture;
  if (!picture.Load("cert.bmp")) {
    if (picture.IsLoaded() || !picture.Size().isEmpty()) __builtin_trap();
    return 0;
  }
  const QSize loaded = picture.Size();
  if (loaded.width() < 1 || loaded.height() < 1 || loaded.width() > qs::CBmp::kMaxSide ||
      loaded.height() > qs::CBmp::kMaxSide || picture.Image().depth() != 32)
    __builtin_trap();
  QImage canvas(64, 64, QImage::Format_RGB32);
  QPainter painter(&canvas);
  picture.Paint(painter, QPoint(3, 5), 1.25);
  painter.end();
  if (picture.Scaled(16).size() != QSize(16, 16)) __builtin_trap();
  return 0;
}
