#include "picture/cbmp.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QtEndian>

#include "picture/clear_background.h"

namespace qs {

namespace {

// The whole file, or an empty array when it is missing, not a regular file (a FIFO would block
// the paint) or larger than the limit.
QByteArray ReadWholeFile(const QString& path) {
  if (!QFileInfo(path).isFile()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.read(CBmp::kMaxFileBytes + 1);
  if (bytes.size() > CBmp::kMaxFileBytes) return {};
  return bytes;
}

bool SideAcceptable(int side) {
  return side > 0 && side <= CBmp::kMaxSide;
}

// Run-length compressed pictures are refused: their decoder may leave pixels unwritten, which
// would show whatever the memory held. The compression field exists from the 40-byte
// information header on.
bool RunLengthCompressed(const QByteArray& bytes) {
  constexpr int kHeaderSize = 14, kCompression = 30, kRle8 = 1, kRle4 = 2;
  if (bytes.size() < kCompression + 4) return false;
  const auto field = [&bytes](int at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
  };
  return field(kHeaderSize) >= 40 && (field(kCompression) == kRle8 || field(kCompression) == kRle4);
}

// The file's bytes as the decoder's device. It notes when the decoder reads past the end or seeks
// beyond it, that is when the pixel data the header promises is not in the file: the decoder
// would then leave rows unwritten or take them from the wrong place.
class WatchedBuffer : public QBuffer {
 public:
  explicit WatchedBuffer(QByteArray* bytes) : QBuffer(bytes) {}
  bool RanOut() const { return ranOut_; }
  bool seek(qint64 pos) override {
    if (pos > size()) {
      ranOut_ = true;
      return false;
    }
    return QBuffer::seek(pos);
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (maxSize > size() - pos()) ranOut_ = true;
    return QBuffer::readData(data, maxSize);
  }

 private:
  bool ranOut_ = false;
};

}  // namespace

bool CBmp::Load(const std::string& fileName) {
  image_ = QImage();
  shown_ = QImage();
  QByteArray bytes = ReadWholeFile(QString::fromStdString(fileName));
  if (bytes.isEmpty() || RunLengthCompressed(bytes)) return false;
  WatchedBuffer buffer(&bytes);
  // Unbuffered, so every read the decoder makes reaches the watch with its own length.
  buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  // Only the BMP decoder may see these bytes, whatever they start with.
  QImageReader reader(&buffer, "bmp");
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  // The declared size only serves to refuse a picture before its pixels are allocated; a
  // negative height marks a picture stored top row first (compared, not negated: it may be
  // INT_MIN).
  const QSize declared = reader.size();
  const int height = declared.height();
  if (!SideAcceptable(declared.width()) ||
      !(SideAcceptable(height) || (height < 0 && height >= -CBmp::kMaxSide)))
    return false;
  QImage decoded;
  if (!reader.read(&decoded) || buffer.RanOut()) return false;
  image_ = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
  shown_ = ClearBackground(image_);
  return !image_.isNull();
}

void CBmp::Paint(QPainter& painter, const QPoint& topLeft, double scale) const {
  if (!IsLoaded() || !(scale > 0)) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(topLeft, shown_.size() * scale), shown_);
  painter.restore();
}

QImage CBmp::Scaled(int side) const {
  if (!IsLoaded() || side <= 0) return {};
  return shown_.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace qs
