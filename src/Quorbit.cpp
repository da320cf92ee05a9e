// Quorbit: starts the application, shows the main window and runs until
// the window is closed.

#include "QuorbitVersion.h"
#include "ZibblyUnit.h"
#include "platform/TApplication.h"

#include <QMessageBox>

#include <exception>

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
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
