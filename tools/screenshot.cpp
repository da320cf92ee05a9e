// Renders the main window, with a sample text converted, to a PNG file:
// the README's screenshot. Usage: screenshot OUTPUT.png
// (run with QT_QPA_PLATFORM=offscreen)

#include "flat/TFlatMemo.h"
#include "flat/TFlatProgressBar.h"
#include "flat/TFlatSpeedButton.h"
#include "platform/TApplication.h"
#include "window/ZibblyUnit.h"

#include <QCheckBox>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: screenshot OUTPUT.png\n", stderr);
        return 2;
    }
    TForm1 form;
    form.showCentredOnDesktop();
    // The controls by their form names, used as a user would.
    form.findChild<TFlatMemo*>(QStringLiteral("SourceMemo"))->setPlainText(QStringLiteral(
        "Hello World, this is Quorbit!\nGoing backwards is good fun.\n\nCaf\u00e9 na\u00efve, \u043f\u0440\u0438\u0432\u0435\u0442!\n"));
    for (const char* option : {"ZibblyCase", "LeetText", "BackwardsText"})
        form.findChild<QCheckBox*>(QLatin1String(option))->setChecked(true);
    form.findChild<TFlatSpeedButton*>(QStringLiteral("FlatSpeedButton1"))->click();
    // The gauge's blocks shown in the picture.
    form.findChild<TFlatProgressBar*>(QStringLiteral("FlatGauge1"))->setPosition(60);
    QApplication::processEvents();
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fputs("screenshot: cannot write the picture\n", stderr);
        return 1;
    }
    return 0;
}
