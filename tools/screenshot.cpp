// Renders the main window, with a sample text converted, to a PNG file:
// the README's screenshot. Usage: screenshot OUTPUT.png
// (run with QT_QPA_PLATFORM=offscreen)

#include "window/ZibblyUnit.h"
#include "flat/TFlatMemo.h"
#include "flat/TFlatProgressBar.h"
#include "platform/TApplication.h"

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
    form.SourceMemo->setPlainText(QStringLiteral(
        "Hello World, this is Quorbit!\nGoing backwards is good fun.\n\nCaf\u00e9 na\u00efve, \u043f\u0440\u0438\u0432\u0435\u0442!\n"));
    form.ZibblyCase->setChecked(true);
    form.LeetText->setChecked(true);
    form.BackwardsText->setChecked(true);
    form.FlatSpeedButton1Click();
    form.FlatGauge1->setPosition(60); // show the gauge's blocks in the picture
    QApplication::processEvents();
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fputs("screenshot: cannot write the picture\n", stderr);
        return 1;
    }
    return 0;
}
