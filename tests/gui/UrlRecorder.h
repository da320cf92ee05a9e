#pragma once

#include "label/ASLink.h"

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <array>

// Receives every URL the labels and the help picture hand to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    UrlRecorder()
    {
        for (const QString& scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlRecorder() override
    {
        for (const QString& scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // Every scheme a label can open ("mailto:" gives "mailto").
    static QStringList schemes()
    {
        QStringList names;
        for (const std::string_view prefix : TASLink::UrlPrefixes)
            names.append(QString::fromLatin1(prefix.substr(0, prefix.find(':'))));
        return names;
    }

    QStringList opened;
    QStringList* order = nullptr;

public slots:
    void open(const QUrl& url)
    {
        opened.append(url.toString(QUrl::FullyEncoded));
        if (order)
            order->append(QStringLiteral("shell"));
    }
};
