// Quorbit: starts the application, shows the main window and runs until
// the window is closed.

#include "QuorbitVersion.h"
#include "window/AccessibleInterfaces.h"
#include "window/ZibblyUnit.h"
#include "platform/TApplication.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int ExitNoDisplay = 1;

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
    StartMessages::s_qtHandler = qInstallMessageHandler(&StartMessages::hold);
    TApplication application(argc, argv);
    StartMessages::release();
    application.installQtTranslations();
    installAccessibleInterfaces();
    // The desktop matches the window to its menu entry and icon by this.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORBIT_APPLICATION_ID));
    try {
        TForm1 form;
        QApplication::setWindowIcon(form.windowIcon());
        form.showCentredOnDesktop();
        return TApplication::exec();
    } catch (const std::exception& error) {
        // A window that cannot be built cannot show the usual error box.
        QMessageBox::critical(nullptr, QStringLiteral("Application Error"), QString::fromUtf8(error.what()));
        return 1;
    }
}
