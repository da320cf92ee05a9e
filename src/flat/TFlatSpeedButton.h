#pragma once

#include <QAbstractButton>
#include <QColor>

// A flat push button that paints itself: a face and one-pixel edges whose
// colours tell its state. QAbstractButton supplies the click rules: a left
// press and a release over the button click it, a release away does not,
// and moving back before the release does. Its shortcut clicks it at once.
// It never takes the focus.
class TFlatSpeedButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QColor ColorFocused READ colorFocused WRITE setColorFocused)
    Q_PROPERTY(QColor ColorDown READ colorDown WRITE setColorDown)
    Q_PROPERTY(QColor ColorBorder READ colorBorder WRITE setColorBorder)
    Q_PROPERTY(QColor ColorHighLight READ colorHighLight WRITE setColorHighLight)
    Q_PROPERTY(QColor ColorShadow READ colorShadow WRITE setColorShadow)

public:
    enum class State { Idle, Hot, Pressed, Disabled };

    explicit TFlatSpeedButton(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor colorFocused() const { return m_colorFocused; }
    void setColorFocused(const QColor& color);
    QColor colorDown() const { return m_colorDown; }
    void setColorDown(const QColor& color);
    QColor colorBorder() const { return m_colorBorder; }
    void setColorBorder(const QColor& color);
    QColor colorHighLight() const { return m_colorHighLight; }
    void setColorHighLight(const QColor& color);
    QColor colorShadow() const { return m_colorShadow; }
    void setColorShadow(const QColor& color);

    // Hot only while the pointer is over the button and its window is active.
    State state() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setColorMember(QColor& member, const QColor& color);
    void drawCaption(QPainter& painter, QPoint offset, const QColor& color);

    QColor m_color;
    QColor m_colorFocused;
    QColor m_colorDown;
    QColor m_colorBorder;
    QColor m_colorHighLight;
    QColor m_colorShadow;
};
