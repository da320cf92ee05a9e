#pragma once

#include "TFlatHintWindow.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

// The program-wide tooltip. Once created it replaces Qt's own tooltips for
// the whole program with TFlatHintWindow and the classic timing: a tooltip
// comes up 500 ms after the pointer enters a control that has one (the
// widget's toolTip), 25 ms when moving on from a shown tooltip, and goes
// away after 5,000 ms or at a click or key press.
class TFlatHint : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor ColorBackground READ colorBackground WRITE setColorBackground)
    Q_PROPERTY(QColor ColorBorder READ colorBorder WRITE setColorBorder)
    Q_PROPERTY(QColor ColorArrowBackground READ colorArrowBackground WRITE setColorArrowBackground)
    Q_PROPERTY(QColor ColorArrow READ colorArrow WRITE setColorArrow)
    Q_PROPERTY(int MaxHintWidth READ maxHintWidth WRITE setMaxHintWidth)

public:
    static constexpr int HintPause = 500;
    static constexpr int HintShortPause = 25;
    static constexpr int HintHidePause = 5000;

    explicit TFlatHint(QObject* parent = nullptr);
    ~TFlatHint() override;

    QColor colorBackground() const { return m_look.background; }
    void setColorBackground(const QColor& color);
    QColor colorBorder() const { return m_look.border; }
    void setColorBorder(const QColor& color);
    QColor colorArrowBackground() const { return m_look.arrowBackground; }
    void setColorArrowBackground(const QColor& color);
    QColor colorArrow() const { return m_look.arrow; }
    void setColorArrow(const QColor& color);
    int maxHintWidth() const { return m_look.maxHintWidth; }
    void setMaxHintWidth(int width);

    // The font of the text, and its colour.
    QFont font() const { return m_look.font; }
    void setFont(const QFont& font, const QColor& color);

    TFlatHintWindow* hintWindow() const { return m_window; }
    // The control whose tooltip is pending or showing.
    QWidget* hintControl() const { return m_control; }
    // Milliseconds until the pending tooltip shows, or -1.
    int pendingPause() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QWidget* controlWithHint(QWidget* widget);
    void pointerEntered(QWidget* widget);
    void pointerLeft(QWidget* widget);
    void pointerMoved();
    void hideHint();
    void showPendingHint();
    void applyLook();

    TFlatHintWindow::Look m_look;
    TFlatHintWindow* m_window;
    QPointer<QWidget> m_control;
    QTimer m_showTimer;
    QTimer m_hideTimer;
    QElapsedTimer m_sinceHidden; // valid after a shown tooltip went away
    // Whether the pointer has moved since a window last appeared: one that
    // opens under a resting pointer shows no tooltip until it moves, as
    // Qt's own tooltips behave.
    bool m_pointerMoved = false;
    bool m_waitingForMotion = false; // m_control's tooltip, once it moves
};
