/*
 * Loads a picture, with its denser twin where one exists, and paints it as a clickable control.
 * The images as read are kept apart from the pair that is drawn, so switching transparency derives
 * that pair again without reading a file. Painting only chooses one of the pair and its place.
 */
#include "TImage.h"

#include "ChangeValue.h"
#include "JpegDecoder.h"

#include <QFile>
#include <QPainter>

#include <stdexcept>

namespace {

bool isJpeg(const QByteArray& data)
{
    // Goes by the leading bytes, so a JPEG under another extension still reaches libjpeg.
    return data.startsWith("\xFF\xD8");
}

QImage loadPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open picture " + path.toStdString());
    const QByteArray data = file.readAll();
    QImage image = isJpeg(data) ? decodeJpeg(data) : QImage::fromData(data);
    if (image.isNull())
        throw std::runtime_error("Cannot read picture " + path.toStdString());
    return image;
}

// "pictures/x.jpg" has its twice-as-dense artwork in "pictures/x@2x.jpg".
QString doubleDensityPath(const QString& path)
{
    // A dot counts only after the last slash: "art.d/x" has its dot at 3 and slash at 5, so it
    // becomes "art.d/x@2x".
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    return dot > slash ? path.left(dot) + QStringLiteral("@2x") + path.mid(dot) : path + QStringLiteral("@2x");
}

// The colour of the bottom-left pixel cleared everywhere.
QImage seeThroughCleared(const QImage& picture)
{
    // With 32 bits per pixel a row can be walked as QRgb values. Only exact matches are cleared; a
    // neighbouring shade stays.
    QImage shown = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb seeThrough = shown.pixel(0, shown.height() - 1);
    for (int y = 0; y < shown.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (line[x] == seeThrough)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return shown;
}

} // namespace

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
}

void TImage::setPicture(const QString& path)
{
    m_picture = path.isEmpty() ? QImage() : loadPicture(path);
    const QString denser = doubleDensityPath(path);
    // An empty path gives "@2x" above, so emptiness is tested before looking for that file.
    m_picture2x = !path.isEmpty() && QFile::exists(denser) ? loadPicture(denser) : QImage();
    m_picturePath = path;
    updateShownImage();
    applyAutoSize();
    update();
}

void TImage::setAutoSize(bool on)
{
    if (!changeValue(m_autoSize, on))
        return;
    // Switching off keeps the present size.
    applyAutoSize();
}

void TImage::setStretch(bool on)
{
    if (!changeValue(m_stretch, on))
        return;
    update();
}

void TImage::setTransparent(bool on)
{
    if (!changeValue(m_transparent, on))
        return;
    updateShownImage();
    update();
}

QSize TImage::sizeHint() const
{
    return m_picture.isNull() ? QWidget::sizeHint() : m_picture.size();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (m_shown.isNull())
        return;
    QPainter painter(this);
    // On a dense screen (device pixels twice the logical ones, or more) the
    // 2x artwork fills the same place pixel for pixel.
    const bool dense = painter.deviceTransform().m11() > 1 && !m_shown2x.isNull();
    // Measured by the plain picture even for the denser one: 200x100 artwork for a 100x50 picture
    // still fills 100x50 logical pixels.
    const QRect place = m_stretch ? rect() : QRect(QPoint(0, 0), m_shown.size());
    painter.drawImage(place, dense ? m_shown2x : m_shown);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    m_click.press(*event);
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.release(*event, rect()))
        emit clicked();
}

void TImage::updateShownImage()
{
    const bool clear = m_transparent && !m_picture.isNull();
    m_shown = clear ? seeThroughCleared(m_picture) : m_picture;
    // Each image is cleared by its own corner pixel.
    m_shown2x = clear && !m_picture2x.isNull() ? seeThroughCleared(m_picture2x) : m_picture2x;
}

void TImage::applyAutoSize()
{
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
}
