#pragma once

#include <QAccessibleWidget>

class TImage;

// A picture as a screen reader sees it: one that acts on a click is a link
// that can be pressed; any other is a nameless graphic with no action.
class TImageAccessible : public QAccessibleWidget
{
public:
    explicit TImageAccessible(TImage* image);

    QAccessible::Role role() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    TImage* image() const;
};
