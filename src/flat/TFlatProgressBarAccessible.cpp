/*
 * Reports the gauge's position, range and step to screen readers, reading the position and range
 * from the widget at each request so that no copy can go stale.
 */
#include "TFlatProgressBarAccessible.h"

#include "TFlatProgressBar.h"

namespace {
constexpr int GaugeStep = 5; // the conversion run moves it in steps of 5
}

TFlatProgressBarAccessible::TFlatProgressBarAccessible(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::ProgressBar)
{
}

// The cast is unchecked: the constructor must be given a TFlatProgressBar.
TFlatProgressBar* TFlatProgressBarAccessible::gauge() const
{
    return static_cast<TFlatProgressBar*>(widget());
}

void* TFlatProgressBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TFlatProgressBarAccessible::text(QAccessible::Text textType) const
{
    // The position is given as stored, neither clamped nor scaled to the range: 45 reads "45%".
    if (textType == QAccessible::Value)
        return QString::number(gauge()->position()) + u'%';
    return QAccessibleWidget::text(textType);
}

QVariant TFlatProgressBarAccessible::currentValue() const
{
    return gauge()->position();
}

QVariant TFlatProgressBarAccessible::maximumValue() const
{
    return gauge()->max();
}

QVariant TFlatProgressBarAccessible::minimumValue() const
{
    return gauge()->min();
}

QVariant TFlatProgressBarAccessible::minimumStepSize() const
{
    return GaugeStep;
}
