#pragma once

#include <QColor>
#include <QWidget>

// A block gauge: a background, a one-pixel outline and a column (or row)
// of blocks lit from the bottom (or left) as the position, read as a
// percentage, rises.
class TFlatProgressBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Position READ position WRITE setPosition)
    Q_PROPERTY(int Min READ min WRITE setMin)
    Q_PROPERTY(int Max READ max WRITE setMax)
    Q_PROPERTY(TOrientation Orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QColor ColorBorder READ colorBorder WRITE setColorBorder)
    Q_PROPERTY(QColor ColorElement READ colorElement WRITE setColorElement)

public:
    enum TOrientation { pbHorizontal, pbVertical };
    Q_ENUM(TOrientation)

    static constexpr int BlockLength = 8;
    static constexpr int BlockGap = 1;
    static constexpr int Inset = 2; // between the outline and the blocks

    explicit TFlatProgressBar(QWidget* parent = nullptr);

    // Stored as given, without clamping; a change repaints at once.
    int position() const { return m_position; }
    void setPosition(int position);

    int min() const { return m_min; }
    void setMin(int min) { m_min = min; }
    int max() const { return m_max; }
    void setMax(int max) { m_max = max; }

    TOrientation orientation() const { return m_orientation; }
    void setOrientation(TOrientation orientation);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor colorBorder() const { return m_colorBorder; }
    void setColorBorder(const QColor& color);
    QColor colorElement() const { return m_colorElement; }
    void setColorElement(const QColor& color);

    int blockCount() const;
    // Whole blocks only: none at 0 percent, all at 100, never fewer for more.
    int litBlockCount() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int length() const;
    void setColorMember(QColor& member, const QColor& color);

    int m_position = 0;
    int m_min = 0;
    int m_max = 100;
    TOrientation m_orientation = pbHorizontal;
    QColor m_color;
    QColor m_colorBorder;
    QColor m_colorElement;
};
