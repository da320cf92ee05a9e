#pragma once

#include <QAccessibleWidget>

class TFlatProgressBar;

// The gauge as a screen reader sees it: a progress bar with a value from
// Min to Max, announced as it moves.
class TFlatProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit TFlatProgressBarAccessible(QWidget* widget);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text textType) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {} // the program moves it, not the user
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    TFlatProgressBar* gauge() const;
};
