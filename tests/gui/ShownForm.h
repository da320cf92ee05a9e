#pragma once

// The main window as tests and benchmarks reach it: the program's own
// window, whose controls they find by their form names, as a screen reader
// finds them, and whose commands they run as the user runs them, by a
// click. The window keeps its controls and handlers to itself.

#include "flat/TFlatHint.h"
#include "flat/TFlatMemo.h"
#include "flat/TFlatProgressBar.h"
#include "flat/TFlatSpeedButton.h"
#include "label/ASLink.h"
#include "platform/TFileDialog.h"
#include "platform/TImage.h"
#include "window/ZibblyUnit.h"

#include <QCheckBox>
#include <QTest>

class ShownForm : public TForm1
{
public:
    template <typename Control>
    Control* control(const char* name) const
    {
        auto* found = findChild<Control*>(QLatin1String(name));
        Q_ASSERT(found);
        return found;
    }

    // The controls, by the names the form gives them.
    TImage* Image1 = control<TImage>("Image1");
    TImage* Image2 = control<TImage>("Image2");
    TFlatSpeedButton* FlatSpeedButton1 = control<TFlatSpeedButton>("FlatSpeedButton1");
    TFlatSpeedButton* FlatSpeedButton2 = control<TFlatSpeedButton>("FlatSpeedButton2");
    TFlatSpeedButton* FlatSpeedButton3 = control<TFlatSpeedButton>("FlatSpeedButton3");
    TFlatSpeedButton* FlatSpeedButton4 = control<TFlatSpeedButton>("FlatSpeedButton4");
    TFlatSpeedButton* FlatSpeedButton5 = control<TFlatSpeedButton>("FlatSpeedButton5");
    TFlatProgressBar* FlatGauge1 = control<TFlatProgressBar>("FlatGauge1");
    TASLink* ASLink1 = control<TASLink>("ASLink1");
    TASLink* ASLink2 = control<TASLink>("ASLink2");
    TFlatMemo* SourceMemo = control<TFlatMemo>("SourceMemo");
    TFlatMemo* ResultMemo = control<TFlatMemo>("ResultMemo");
    QCheckBox* ZibblyCase = control<QCheckBox>("ZibblyCase");
    QCheckBox* LeetText = control<QCheckBox>("LeetText");
    QCheckBox* BackwardsText = control<QCheckBox>("BackwardsText");
    QCheckBox* Auto = control<QCheckBox>("Auto");
    TFlatHint* FlatHint1 = control<TFlatHint>("FlatHint1");
    TOpenDialog* Open = control<TOpenDialog>("Open");
    TSaveDialog* Save = control<TSaveDialog>("Save");

    // The buttons' commands, clicked.
    void FlatSpeedButton1Click() { QTest::mouseClick(FlatSpeedButton1, Qt::LeftButton); }
    void FlatSpeedButton2Click() { QTest::mouseClick(FlatSpeedButton2, Qt::LeftButton); }
    void FlatSpeedButton3Click() { QTest::mouseClick(FlatSpeedButton3, Qt::LeftButton); }
    void FlatSpeedButton4Click() { QTest::mouseClick(FlatSpeedButton4, Qt::LeftButton); }
    void FlatSpeedButton5Click() { QTest::mouseClick(FlatSpeedButton5, Qt::LeftButton); }

    // Runs the handler of that name as the form's binding does, straight
    // from the caller: what leaves it reaches the caller, not Qt's loop.
    void runHandler(const char* handler) { QMetaObject::invokeMethod(this, handler, Qt::DirectConnection); }
};
