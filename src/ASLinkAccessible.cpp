/*
 * Presents a TASLink to assistive technology as a link: create() gives Qt the interface, text()
 * falls back on the caption for its name, and the press action ends in Click().
 */
#include "ASLinkAccessible.h"

#include "ASLink.h"

namespace {

// The caption as shown: "&x" marks an accelerator, "&&" is one "&".
QString withoutAcceleratorMarks(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The character after a mark is kept unexamined, and an "&" at the very end stays: "A&&B&"
        // gives "A&B&".
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

} // namespace

ASLinkAccessible::ASLinkAccessible(TASLink* link)
    : QAccessibleWidget(link, QAccessible::Link)
{
}

QAccessibleInterface* ASLinkAccessible::create(const QString& className, QObject* object)
{
    if (className == QLatin1String("TASLink"))
        return new ASLinkAccessible(static_cast<TASLink*>(object));
    // Null lets Qt go on to its other factories.
    return nullptr;
}

TASLink* ASLinkAccessible::link() const
{
    return static_cast<TASLink*>(widget());
}

QString ASLinkAccessible::text(QAccessible::Text textType) const
{
    // An accessible name set on the widget wins over the caption.
    if (textType == QAccessible::Name && widget()->accessibleName().isEmpty())
        return link()->showAccelChar() ? withoutAcceleratorMarks(link()->caption()) : link()->caption();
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
