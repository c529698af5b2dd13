// Build tool: renders one of our SVG pictures into the file the program reads.
//   quillstream-render-picture IN.svg OUT WIDTH HEIGHT [BACKGROUND]
// The output format follows OUT's suffix (.bmp gives a 24-bit BMP, .png keeps transparency).
// A BACKGROUND colour (e.g. "#efefef") fills the picture first: a BMP has no transparency, so it
// is rendered over the colour it will be shown on.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s IN.svg OUT WIDTH HEIGHT [BACKGROUND]\n", argv[0]);
    return 2;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  const int width = QString(argv[3]).toInt();
  const int height = QString(argv[4]).toInt();
  if (!svg.isValid() || width <= 0 || height <= 0) {
    std::fprintf(stderr, "%s: cannot render %s at %sx%s\n", argv[0], argv[1], argv[3], argv[4]);
    return 1;
  }
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(argc == 6 ? QColor(QString(argv[5])) : QColor(Qt::transparent));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  painter.end();
  const bool opaque = argc == 6;
  if (!(opaque ? image.convertToFormat(QImage::Format_RGB32) : image).save(argv[2])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
