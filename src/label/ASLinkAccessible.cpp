/*
 * Names the link for a screen reader from its caption and routes the press action to the widget's
 * own Click.
 */
#include "ASLinkAccessible.h"

#include "ASLink.h"
#include "platform/WinUser.h"

ASLinkAccessible::ASLinkAccessible(TASLink* link)
    : QAccessibleWidget(link, QAccessible::Link)
{
}

TASLink* ASLinkAccessible::link() const
{
    // The cast holds because the constructor accepts only a TASLink.
    return static_cast<TASLink*>(widget());
}

QString ASLinkAccessible::text(QAccessible::Text textType) const
{
    // An accessible name set on the widget wins over the caption.
    if (textType == QAccessible::Name && widget()->accessibleName().isEmpty())
        return shownText(link()->caption(), link()->showAccelChar() ? 0u : DT_NOPREFIX); // as drawn
    return QAccessibleWidget::text(textType);
}

QStringList ASLinkAccessible::actionNames() const
{
    return {pressAction()};
}

void ASLinkAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction())
        link()->Click();
}
