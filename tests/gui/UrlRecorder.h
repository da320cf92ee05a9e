#pragma once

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
    static constexpr std::array Schemes {"file", "ftp", "gopher", "http", "https", "mailto", "news", "telnet", "wais"};

    UrlRecorder()
    {
        for (const char* scheme : Schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        for (const char* scheme : Schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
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
