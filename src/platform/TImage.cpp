#include "TImage.h"

#include "JpegDecoder.h"

#include <QFile>
#include <QPainter>

#include <stdexcept>

namespace {

bool isJpeg(const QByteArray& data)
{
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

} // namespace

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
}

void TImage::setPicture(const QString& path)
{
    m_picture = path.isEmpty() ? QImage() : loadPicture(path);
    m_picturePath = path;
    updateShownImage();
    applyAutoSize();
    update();
}

void TImage::setAutoSize(bool on)
{
    if (m_autoSize == on)
        return;
    m_autoSize = on;
    applyAutoSize();
}

void TImage::setStretch(bool on)
{
    if (m_stretch == on)
        return;
    m_stretch = on;
    update();
}

void TImage::setTransparent(bool on)
{
    if (m_transparent == on)
        return;
    m_transparent = on;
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
    if (m_stretch)
        painter.drawImage(rect(), m_shown);
    else
        painter.drawImage(0, 0, m_shown);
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
    if (m_picture.isNull() || !m_transparent) {
        m_shown = m_picture;
        return;
    }
    m_shown = m_picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb seeThrough = m_shown.pixel(0, m_shown.height() - 1);
    for (int y = 0; y < m_shown.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_shown.scanLine(y));
        for (int x = 0; x < m_shown.width(); ++x) {
            if (line[x] == seeThrough)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
}

void TImage::applyAutoSize()
{
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
}
