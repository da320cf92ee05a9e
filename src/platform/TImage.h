#pragma once

#include "MouseClick.h"

#include <QImage>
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

    // A resource or file path; JPEG pictures are decoded with libjpeg.
    // Raises std::runtime_error when the picture cannot be read.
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
    QImage m_shown;
    bool m_autoSize = false;
    bool m_stretch = false;
    bool m_transparent = false;
    MouseClick m_click;
};
