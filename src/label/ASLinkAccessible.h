#pragma once

#include <QAccessibleWidget>

class TASLink;

// A hyperlink label as a screen reader sees it: a link named by its
// caption, whose press action does what a click does.
class ASLinkAccessible : public QAccessibleWidget
{
public:
    explicit ASLinkAccessible(TASLink* link);

    QString text(QAccessible::Text textType) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    TASLink* link() const;
};
