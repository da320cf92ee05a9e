#include "TApplication.h"

#include "X11SelectionServer.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QWidget>

#include <exception>
#include <new>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr QChar FullStop = u'.';

// Qt lays a line out in arrays sized by its length, and does so again at
// every key typed in it. glibc hands blocks above 32 MiB (a line of about a
// million characters) to fresh mappings, so each key also faulted in every
// page of them: half the key's time. Up to this size freed blocks
// stay in the heap for the next layout, as glibc already does below 32 MiB
// (keeping twice the threshold free at the top, as its own tuning does).
constexpr int HeapBlockKeptForReuse = 128 << 20;

void keepLargeFreedBlocksForReuse()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, HeapBlockKeptForReuse);
    mallopt(M_TRIM_THRESHOLD, 2 * HeapBlockKeptForReuse);
#endif
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_errorReporter(&TApplication::showErrorBox)
{
    keepLargeFreedBlocksForReuse();
    X11SelectionServer::installOnX11();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Qt cannot unwind an exception through its event loop: one that a
    // handler let through ends here, in front of the user.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception&) {
        reportCurrentException();
    }
    return false;
}

void TApplication::reportCurrentException()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        report(QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
    }
}

void TApplication::report(const QString& message)
{
    if (const auto* application = qobject_cast<TApplication*>(QCoreApplication::instance()))
        application->reportError(message);
}

QString TApplication::applicationTitle(const QString& programFilePath)
{
    const QString fileName = QFileInfo(programFilePath).fileName();
    const QString name = fileName.left(fileName.indexOf(FullStop));
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString TApplication::errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > FullStop)
        return message + FullStop;
    return message;
}

bool TApplication::installQtTranslations(const QLocale& locale)
{
    removeTranslator(&m_qtTexts);
    if (!m_qtTexts.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installTranslator(&m_qtTexts);
    return true;
}

void TApplication::setErrorReporter(ErrorReporter reporter)
{
    m_errorReporter = std::move(reporter);
}

void TApplication::reportError(const QString& message) const
{
    m_errorReporter(applicationTitle(applicationFilePath()), errorBoxText(message));
}

void TApplication::showErrorBox(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, QApplication::activeWindow());
    // The message can be selected and copied, with the mouse or the keyboard.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}
