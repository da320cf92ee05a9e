// Quorbit: starts the application, shows the main window and runs until
// the window is closed.

#include "QuorbitVersion.h"
#include "window/AccessibleInterfaces.h"
#include "window/ZibblyUnit.h"
#include "platform/TApplication.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitNoDisplay = 1;
constexpr int ExitUsage = 2;

void printUsage()
{
    std::fputs("Usage: quorbit [OPTION]... [FILE]\n"
               "Turn plain text into goofy text, in a window: random letter case, leet\n"
               "digits, every word backwards. With FILE, load it into the input pane.\n"
               "\n"
               "      --help     show this help and exit\n"
               "      --version  show the version and exit\n"
               "\n"
               "Qt's own options, such as -platform, are taken too.\n",
               stdout);
}

void printVersion()
{
    std::fputs("quorbit (Quorbit) " QUORBIT_VERSION "\n"
               "Copyright (C) 2026 The Quorbit developers.\n"
               "License MIT: <https://opensource.org/licenses/MIT>.\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n",
               stdout);
}

// --help and --version answer before any display is opened, as GNU
// programs do; the exit status to leave with, or nothing to go on.
std::optional<int> answerInformationOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "--version") {
            argument == "--help" ? printUsage() : printVersion();
            return std::fflush(stdout) == 0 ? ExitOk : ExitNoDisplay;
        }
    }
    return std::nullopt;
}

// What is left of the command line once Qt took its own options: the file
// to open, if any. Nothing but a usage error is another option.
std::optional<int> fileToOpen(QStringList arguments, QString& file)
{
    arguments.removeFirst(); // the program
    bool optionsEnd = false;
    for (const QString& argument : arguments) {
        if (!optionsEnd && argument == QLatin1String("--")) {
            optionsEnd = true;
        } else if (!optionsEnd && argument.startsWith(u'-') && argument.size() > 1) {
            std::fprintf(stderr, "quorbit: unrecognized option '%s'\nTry 'quorbit --help' for more information.\n",
                         qPrintable(argument));
            return ExitUsage;
        } else if (file.isEmpty()) {
            file = argument;
        } else {
            std::fputs("quorbit: one FILE at most\nTry 'quorbit --help' for more information.\n", stderr);
            return ExitUsage;
        }
    }
    return std::nullopt;
}

// What a user without a usable display reads in place of Qt's advice to
// reinstall: which display could not be opened.
std::string noDisplayMessage()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string chosen = platform ? platform : "";
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const auto has = [](const char* name) { return name && *name; };
    if (!chosen.empty() && !chosen.starts_with("xcb") && !chosen.starts_with("wayland"))
        return "quorbit: cannot start the display platform '" + chosen + "'";
    if (chosen.starts_with("wayland") || (!has(x11) && has(wayland)))
        return "quorbit: cannot open Wayland display '" + std::string(has(wayland) ? wayland : "wayland-0") + "'";
    if (has(x11))
        return "quorbit: cannot open display '" + std::string(x11) + "'";
    return "quorbit: no display is set (DISPLAY and WAYLAND_DISPLAY are empty)";
}

// While the application object connects to the display, Qt's warnings wait
// here: if it cannot, Qt's last word is fatal and ends the program with a
// message of ours instead; if it can, they go on to Qt's own handler.
struct StartMessages
{
    struct Held
    {
        QtMsgType type;
        QByteArray category;
        QString message;
    };
    static inline QtMessageHandler s_qtHandler = nullptr;
    static inline std::vector<Held> s_held;

    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtFatalMsg) {
            s_held.push_back({type, context.category, message});
            return;
        }
        std::fprintf(stderr, "%s\n", noDisplayMessage().c_str());
        std::fflush(stderr);
        std::_Exit(ExitNoDisplay);
    }

    static void release()
    {
        qInstallMessageHandler(s_qtHandler);
        for (const Held& held : std::exchange(s_held, {}))
            qt_message_output(held.type, QMessageLogContext(nullptr, 0, nullptr, held.category.constData()),
                              held.message);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = answerInformationOptions(argc, argv))
        return *answered;
    StartMessages::s_qtHandler = qInstallMessageHandler(&StartMessages::hold);
    TApplication application(argc, argv);
    StartMessages::release();
    QString file;
    if (const std::optional<int> wrong = fileToOpen(QCoreApplication::arguments(), file))
        return *wrong;
    application.installQtTranslations();
    installAccessibleInterfaces();
    // The desktop matches the window to its menu entry and icon by this.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORBIT_APPLICATION_ID));
    try {
        TForm1 form;
        QApplication::setWindowIcon(form.windowIcon());
        form.showCentredOnDesktop();
        // The file comes in once the window is up, its error box over it.
        if (!file.isEmpty())
            QMetaObject::invokeMethod(&form, [&form, &file] { form.openFile(file); }, Qt::QueuedConnection);
        return TApplication::exec();
    } catch (const std::exception& error) {
        // A window that cannot be built cannot show the usual error box.
        QMessageBox::critical(nullptr, QStringLiteral("Application Error"), QString::fromUtf8(error.what()));
        return 1;
    }
}
