#pragma once

#include <QAccessible>
#include <QLatin1String>
#include <QString>

// Lets screen readers see every widget of class `Widget` (which has
// Q_OBJECT) through `Interface`, made from a `Widget*`; the factory is
// installed once, however often this is called.
template <typename Interface, typename Widget>
void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (className != QLatin1String(Widget::staticMetaObject.className()))
                return nullptr;
            return new Interface(static_cast<Widget*>(object));
        });
        return true;
    }();
    Q_UNUSED(installed);
}
