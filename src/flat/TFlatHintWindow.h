#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// The tooltip window: text on a background inside a one-pixel outline, and
// along the side facing the pointer a strip with an arrow pointing at it.
// A topmost window that never takes the activation.
class TFlatHintWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Side { Left, Right };

    struct Look
    {
        QColor background;
        QColor border;
        QColor arrowBackground;
        QColor arrow;
        QColor text;
        QFont font;
        int maxHintWidth = 200;
    };

    struct Placement
    {
        QRect geometry;
        Side strip = Side::Left; // the side facing the pointer
        bool below = true;       // below the pointer, or above it
    };

    static constexpr int ArrowStripWidth = 12;
    static constexpr int TextPadding = 5;
    // Room the strip and the padding take from MaxHintWidth.
    static constexpr int FrameAllowance = ArrowStripWidth + 2 * TextPadding;
    static constexpr int PointerClearance = 16;

    explicit TFlatHintWindow(QWidget* parent = nullptr);

    void setLook(const Look& look);

    // The text wrapped at word boundaries to at most maxHintWidth - 22 pixels.
    QRect textBounds(const QString& text) const;
    QSize sizeFor(const QString& text) const;

    // Next to the pointer on the side away from the nearest screen corner,
    // kept inside the screen.
    static Placement place(QPoint pointer, QSize size, const QRect& screen);

    void showHint(const QString& text, QPoint pointer, const QRect& screen);

    QString text() const { return m_text; }
    Side stripSide() const { return m_placement.strip; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maxTextWidth() const;

    Look m_look;
    QString m_text;
    Placement m_placement;
};
