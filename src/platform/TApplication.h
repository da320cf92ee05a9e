#pragma once

#include <QApplication>
#include <QString>

#include <functional>

// The application object. Its additions to QApplication are the default
// error box (an exception that leaves any event handler is shown in a
// message box, and the program goes on) and a heap that keeps large freed
// blocks for reuse, so that typing in a very long line stays quick.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    // Shows (title, text) to the user; tests replace it to record instead.
    using ErrorReporter = std::function<void(const QString& title, const QString& text)>;

    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The program file's name up to its first dot, every character after
    // the first in lower case.
    static QString applicationTitle(const QString& programFilePath);

    // The message with a full stop added when its last character's code is
    // above that of the full stop.
    static QString errorBoxText(const QString& message);

    void setErrorReporter(ErrorReporter reporter);
    void reportError(const QString& message) const;

private:
    static void showErrorBox(const QString& title, const QString& text);

    ErrorReporter m_errorReporter;
};
