/*
 * Role and action are worked out from the picture's listeners at each query, so no state here can
 * go stale.
 */
#include "TImageAccessible.h"

#include "TImage.h"

TImageAccessible::TImageAccessible(TImage* image)
    : QAccessibleWidget(image, QAccessible::Graphic)
{
}

QAccessible::Role TImageAccessible::role() const
{
    return image()->isClickable() ? QAccessible::Link : QAccessible::Graphic;
}

TImage* TImageAccessible::image() const
{
    // The cast holds because the constructor accepts only a TImage.
    return static_cast<TImage*>(widget());
}

QStringList TImageAccessible::actionNames() const
{
    return image()->isClickable() ? QStringList {pressAction()} : QStringList {};
}

void TImageAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction() && image()->isClickable())
        image()->click();
}
