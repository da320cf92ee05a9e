#pragma once

#include <QApplication>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <exception>
#include <functional>

// The application object. Its additions to QApplication are the default
// error box (each handler reports its own failure through it, and the
// program goes on) and a heap that keeps large freed blocks for reuse, so
// that typing in a very long line stays quick.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    // Shows (title, text) to the user; tests replace it to record instead.
    using ErrorReporter = std::function<void(const QString& title, const QString& text)>;

    TApplication(int& argc, char** argv);

    // The last resort: an exception that nobody foresaw and that left an
    // event handler is shown in the error box too.
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs a handler's work: a failure ends the work there and is shown in
    // the error box, and the handler returns as ever.
    template <typename Work>
    static void handle(Work&& work)
    {
        try {
            work();
        } catch (const std::exception&) {
            reportCurrentException();
        }
    }
    // Shows the error box for the exception being handled.
    static void reportCurrentException();
    // Shows the error box with `message`: the one way the program reports
    // a failure.
    static void report(const QString& message);

    // The program file's name up to its first dot, every character after
    // the first in lower case.
    static QString applicationTitle(const QString& programFilePath);

    // The message with a full stop added when its last character's code is
    // above that of the full stop.
    static QString errorBoxText(const QString& message);

    // Qt's own texts (its menus, its dialogs' buttons) in the language of
    // `locale`, from the translations Qt ships (Debian's
    // qt6-translations-l10n); the program's own texts stay as they are.
    // False, and Qt's texts in English, where there are none.
    bool installQtTranslations(const QLocale& locale = QLocale());

    void setErrorReporter(ErrorReporter reporter);
    void reportError(const QString& message) const;

private:
    static void showErrorBox(const QString& title, const QString& text);

    ErrorReporter m_errorReporter;
    QTranslator m_qtTexts;
};
