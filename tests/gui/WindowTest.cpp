// The main window as the form builds it: every control's place, size,
// caption, tooltip and settings, the tab order, the focus and the frame.

#include "FormTestSupport.h"
#include "flat/TFlatHint.h"

#include <QCheckBox>
#include <QStyle>
#include <QScrollBar>
#include <QTest>

// Compares the finished form with fixed numbers, strings and colours, one private slot per topic.
// Qt Test calls the slots by itself, and a slot with a partner ending in _data runs once for each
// row that partner adds, fetching its columns by name. The checks work on m_form, except the last
// test, which shows a form of its own because style and palette have to change before the form is
// built. That test changes application-wide state and puts it back at the end.
class WindowTest : public FormTest
{
    Q_OBJECT

private slots:
    void controlGeometry_data();
    void controlGeometry();
    void windowFrame();
    void maximiseRequestRefused_data();
    void maximiseRequestRefused();
    void centredOnDesktop();
    void focusAndTabOrder();
    void buttonsTakeNoFocus();
    void controlFont();
    void startingState();
    void helpPictureSeeThroughRed();
    void checkBoxesBlackInEveryStyle_data();
    void checkBoxesBlackInEveryStyle();

private:
};

// One row per control, looked up by object name. The rectangle is relative to the control's
// parent, and the caption is compared only for controls that are buttons, check boxes included.
void WindowTest::controlGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("Image1") << "Image1" << QRect(0, 0, 563, 422) << "" << "";
    QTest::newRow("FlatSpeedButton2") << "FlatSpeedButton2" << QRect(408, 16, 129, 25) << "<- From Clipboard"
                                      << "Click here to paste text from Clipboard";
    QTest::newRow("FlatSpeedButton3") << "FlatSpeedButton3" << QRect(408, 280, 129, 25) << "To Clipbioard ->"
                                      << "Click here to copy output text to Clipboard";
    QTest::newRow("Image2") << "Image2" << QRect(402, 83, 150, 150) << "" << "Click here for help";
    // The padding spaces belong to the caption: the comparison is exact, so trimming them here or
    // in the form fails the row.
    QTest::newRow("FlatSpeedButton4") << "FlatSpeedButton4" << QRect(408, 48, 129, 25)
                                      << "<- From File         " << "Click here to load input text from file";
    QTest::newRow("FlatSpeedButton5") << "FlatSpeedButton5" << QRect(408, 248, 129, 25)
                                      << "           To File ->" << "Click here to save output text to file";
    QTest::newRow("FlatGauge1") << "FlatGauge1" << QRect(376, 16, 16, 327) << "" << "Job progress";
    QTest::newRow("FlatSpeedButton1") << "FlatSpeedButton1" << QRect(136, 168, 105, 25) << "Make it Z1bbLy"
                                      << "Click here to convert the input text with the ticked options";
    QTest::newRow("ResultMemo") << "ResultMemo" << QRect(16, 208, 345, 137) << "" << "Output text";
    QTest::newRow("SourceMemo") << "SourceMemo" << QRect(16, 16, 345, 137) << "" << "Input text";
    // The three check boxes in this column start 16 pixels apart but are 17 high, so neighbours
    // share a row of pixels: 156 + 17 = 173, while the next one starts at 172.
    QTest::newRow("BackwardsText") << "BackwardsText" << QRect(15, 188, 98, 17) << "Backwards"
                                   << "sihT si na elpmaxe rof sdrawkcaB txeT";
    QTest::newRow("LeetText") << "LeetText" << QRect(15, 172, 82, 17) << "Leet Text"
                              << "Th1s 1s an 3xampl3 f0r L33t T3xt";
    QTest::newRow("ZibblyCase") << "ZibblyCase" << QRect(15, 156, 90, 17) << "ZibblyCase"
                                << "ThIS Is AN eXamPLE For ZiBbLycasE teXT";
    // This box ends where the two memos end: 263 + 98 = 361, and 16 + 345 = 361.
    QTest::newRow("Auto") << "Auto" << QRect(263, 172, 98, 17) << "Auto-Zibbly"
                          << "Make zibbly text in the output field while you type (slow with large text)";
}

void WindowTest::controlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    // findChild gives null when no child has this name, so the check after it ends the row before
    // the pointer is used.
    auto* control = m_form->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->toolTip(), tooltip);
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(button->text(), caption);
}

void WindowTest::windowFrame()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorbit 1.0"));
    // Equal minimum, maximum and current size is what pins the window: changing one of the three
    // without the others fails here.
    QCOMPARE(m_form->size(), QSize(563, 422));
    QCOMPARE(m_form->minimumSize(), QSize(563, 422));
    QCOMPARE(m_form->maximumSize(), QSize(563, 422));
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!m_form->windowIcon().isNull());
    // The icon must hold a picture of exactly each side length, not one that Qt would scale; the
    // message names the side that is missing.
    const QList<QSize> sizes = m_form->windowIcon().availableSizes();
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
}

void WindowTest::maximiseRequestRefused_data()
{
    QTest::addColumn<Qt::WindowState>("state");
    QTest::newRow("maximised") << Qt::WindowMaximized;
    QTest::newRow("full screen") << Qt::WindowFullScreen;
}

void WindowTest::maximiseRequestRefused()
{
    // A title bar the client draws itself (Qt's on a Wayland compositor
    // without server-side decorations) may offer a maximise button, and a
    // double click on it maximises; the window keeps its one size anyway.
    QFETCH(Qt::WindowState, state);
    // windowHandle() is null until the native window has been created, so the wait must come
    // before the request.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The request goes to the QWindow, below the widget, which is the level where the platform's
    // own state changes arrive.
    m_form->windowHandle()->setWindowStates(state);
    // The form may turn the state back only when later events are handled, so the check retries.
    // After that both the widget and its native window must have the fixed size, as the two could
    // disagree.
    QTRY_COMPARE(m_form->windowHandle()->windowStates(), Qt::WindowNoState);
    QCOMPARE(m_form->size(), QSize(563, 422));
    QCOMPARE(m_form->windowHandle()->size(), QSize(563, 422));
}

void WindowTest::centredOnDesktop()
{
    // Once framed and active, the whole window, frame included, is centred.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // The virtual geometry spans all the screens joined into one desktop. On a desktop 1920 wide,
    // a frame 573 wide has to start at (1920 - 573) / 2 = 673; a frame wider than the desktop
    // starts at 0 instead of a negative place.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    QTRY_COMPARE(m_form->frameGeometry().left(), std::max(0, (desktop.width() - m_form->frameGeometry().width()) / 2));
    QCOMPARE(m_form->frameGeometry().top(), std::max(0, (desktop.height() - m_form->frameGeometry().height()) / 2));
}

void WindowTest::focusAndTabOrder()
{
    // Until a window of the application is active there is no focus widget to compare.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), m_form->SourceMemo);
    // The list starts behind SourceMemo and ends with it, so six presses prove both the order and
    // that the chain closes with no other control in between.
    const QList<QWidget*> expected {m_form->ResultMemo, m_form->BackwardsText, m_form->LeetText,
                                    m_form->ZibblyCase, m_form->Auto, m_form->SourceMemo};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void WindowTest::buttonsTakeNoFocus()
{
    for (auto* button : m_form->findChildren<TFlatSpeedButton*>())
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(m_form->FlatGauge1->focusPolicy(), Qt::NoFocus);
}

void WindowTest::controlFont()
{
    // family() gives the requested name, not the font that was found, so this holds even where
    // Verdana is not installed.
    const QList<QWidget*> textControls {m_form->FlatSpeedButton1, m_form->FlatSpeedButton2, m_form->FlatSpeedButton3,
                                        m_form->FlatSpeedButton4, m_form->FlatSpeedButton5, m_form->SourceMemo,
                                        m_form->ResultMemo,       m_form->ZibblyCase,       m_form->LeetText,
                                        m_form->BackwardsText,    m_form->Auto};
    for (QWidget* control : textControls) {
        QCOMPARE(control->font().family(), QStringLiteral("Verdana"));
        QVERIFY(control->font().bold());
        QCOMPARE(control->font().pointSize(), 8);
    }
    // Check boxes paint their caption in WindowText and push buttons in ButtonText, hence the
    // different roles.
    QCOMPARE(m_form->ZibblyCase->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(m_form->ZibblyCase->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(m_form->FlatSpeedButton1->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    QCOMPARE(m_form->SourceMemo->fontColor(), QColor(Qt::blue));
    QCOMPARE(m_form->FlatHint1->font().family(), QStringLiteral("Verdana"));
}

void WindowTest::startingState()
{
    QVERIFY(m_form->SourceMemo->toPlainText().isEmpty());
    QVERIFY(m_form->ResultMemo->toPlainText().isEmpty());
    QVERIFY(m_form->ResultMemo->isReadOnly());
    QVERIFY(!m_form->SourceMemo->isReadOnly());
    for (QCheckBox* box : {m_form->ZibblyCase, m_form->LeetText, m_form->BackwardsText, m_form->Auto})
        QVERIFY(!box->isChecked());
    QCOMPARE(m_form->FlatGauge1->position(), 0);
    QCOMPARE(m_form->FlatGauge1->orientation(), TFlatProgressBar::pbVertical);
    QCOMPARE(m_form->ResultMemo->fontColor(), QColor(Qt::blue));
    // No wrapping: a line wider than the pane stays one line.
    TFlatMemo* input = m_form->SourceMemo;
    // 500 letters cannot fit in a pane 345 pixels wide, so with wrapping the caret at 500 would be
    // on a lower row than at 0. The scroll value is added so that scrolling to the caret cannot
    // hide that.
    input->setPlainText(QString(500, u'w'));
    input->setCaretPosition(0);
    const int firstRow = input->caretRect().top() + input->verticalScrollBar()->value();
    input->setCaretPosition(500);
    QCOMPARE(input->caretRect().top() + input->verticalScrollBar()->value(), firstRow);
    // Tab moves the focus on rather than typing a tab.
    input->setPlainText(QString());
    // The pane was emptied first, so a typed tab would be the only thing in it.
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Tab);
    QVERIFY(!input->hasFocus());
    QVERIFY(input->toPlainText().isEmpty());
}

void WindowTest::helpPictureSeeThroughRed()
{
    // Rows count from 0, so (0, 149) is the bottom left pixel. It must be fully transparent, while
    // the middle must be fully opaque.
    const QImage& shown = m_form->Image2->shownImage();
    QCOMPARE(shown.size(), QSize(150, 150));
    QCOMPARE(qAlpha(shown.pixel(0, 149)), 0);    // the red corner
    QCOMPARE(qAlpha(shown.pixel(75, 75)), 255);  // the moon
    QCOMPARE(m_form->Image1->shownImage().size(), QSize(563, 422));
}

void WindowTest::checkBoxesBlackInEveryStyle_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("dark");
    // An empty name leaves the style that is already set.
    QTest::newRow("default style") << QString() << false;
    QTest::newRow("Fusion, dark palette") << "Fusion" << true;
}

// The check boxes are black rectangles with blue captions, as the form
// says, whatever the desktop's style and palette.
void WindowTest::checkBoxesBlackInEveryStyle()
{
    QFETCH(QString, style);
    QFETCH(bool, dark);
    const QString styleBefore = QApplication::style()->name();
    const QPalette paletteBefore = QApplication::palette();
    // Style before palette, here and when restoring, since setting a style can change the palette.
    // Both come before showForm, so the new form is built under them.
    if (!style.isEmpty())
        QApplication::setStyle(style);
    if (dark) {
        QPalette night;
        for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::AlternateBase})
            night.setColor(role, QColor(0x32, 0x32, 0x32));
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            night.setColor(role, Qt::white);
        QApplication::setPalette(night);
    }
    auto form = showForm();
    QVERIFY(form);
    for (QCheckBox* box : {form->ZibblyCase, form->LeetText, form->BackwardsText, form->Auto}) {
        const QImage picture = box->grab().toImage();
        // Two pixels from the right edge at half height is beyond the caption, so only the
        // background shows there.
        QCOMPARE(picture.pixelColor(picture.width() - 2, picture.height() / 2), QColor(Qt::black));
        int blue = 0;
        for (int x = 0; x < picture.width(); ++x) {
            for (int y = 0; y < picture.height(); ++y) {
                const QColor colour = picture.pixelColor(x, y);
                // A pixel counts as one when it is clearly blue; the loose limits also take
                // softened letter edges, such as (0, 0, 200) on black.
                blue += colour.blue() > 128 && colour.red() < 64 && colour.green() < 64;
            }
        }
        QVERIFY2(blue > 20, qPrintable(box->objectName() + ": no blue caption"));
    }
    QApplication::setStyle(styleBefore);
    QApplication::setPalette(paletteBefore);
}

// A Q_OBJECT class declared in a .cpp needs its moc output included at the end, or the test does
// not link.
QUORBIT_TEST_MAIN(WindowTest)
#include "WindowTest.moc"
