#pragma once

#include "MouseClick.h"

#include <QImage>
#include <QMetaMethod>
#include <QWidget>

// A picture control. It paints its picture over whatever lies beneath,
// optionally with the colour of the bottom-left pixel made see-through;
// the whole rectangle still takes the pointer, tooltips and clicks.
class TImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Picture READ picture WRITE setPicture)
    Q_PROPERTY(bool AutoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(bool Stretch READ stretch WRITE setStretch)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)

public:
    explicit TImage(QWidget* parent = nullptr);

    // A resource or file path; JPEG pictures are decoded with libjpeg. A
    // picture of the same name with "@2x" before its extension, where there
    // is one, is drawn in its place on screens of twice the density or more.
    // Raises std::runtime_error when a picture cannot be read.
    QString picture() const { return m_picturePath; }
    void setPicture(const QString& path);

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    bool stretch() const { return m_stretch; }
    void setStretch(bool on);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool on);

    // The picture as drawn: with its see-through colour cleared when
    // Transparent is on.
    const QImage& shownImage() const { return m_shown; }
    const QImage& shownImage2x() const { return m_shown2x; }

    // Acts as a click on the picture does (for keyboards and screen readers).
    void click() { emit clicked(); }
    // Whether a click does anything: a picture nobody listens to is only
    // a picture.
    bool isClickable() const { return isSignalConnected(QMetaMethod::fromSignal(&TImage::clicked)); }

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateShownImage();
    void applyAutoSize();

    QString m_picturePath;
    QImage m_picture;
    QImage m_picture2x;
    QImage m_shown;
    QImage m_shown2x;
    bool m_autoSize = false;
    bool m_stretch = false;
    bool m_transparent = false;
    MouseClick m_click;
};
