/*
 * Text without a URL scheme is taken as a local path, and the desktop's answer becomes a
 * Windows-style result code.
 */
#include "WinShell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

std::intptr_t ShellExecuteA(void*, const char*, const char* file, const char*, const char*, int)
{
    const QString target = QString::fromUtf8(file);
    QUrl url(target, QUrl::TolerantMode);
    if (url.scheme().isEmpty())
        url = QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(url) ? ShellSuccess : SE_ERR_NOASSOC;
}
