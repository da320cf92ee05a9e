#pragma once

// Quorbit's main window. The form description (resources/ZibblyUnit.ui)
// places every control and binds its events to the handlers below by name.
// The text conversion itself lives in src/convert (no Qt); our flat-look
// controls in src/flat; the hyperlink label in ASLink; the services they
// all rest on (application object and error box, pictures, text files,
// file dialogs, text drawing, opening URLs) in src/platform.

#include "ui_ZibblyUnit.h"

#include "LineTransformer.h"
#include "ZibblyRandom.h"

#include <QIcon>
#include <QWidget>

class TFlatHint;
class TOpenDialog;
class TSaveDialog;

class TForm1 : public QWidget, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Shows the window centred on the whole desktop, input pane focused.
    void showCentredOnDesktop();

    // Selects the line of `memo` with the given index, with its line break,
    // and scrolls it into view; past the last line, puts the caret at the
    // end with nothing selected.
    void SetMemoLine(TFlatMemo* memo, int line);
    // One input line converted under the ticked options.
    QString ProcessLine(const QString& line);

    // The help page's address: help/help.htm beside the program (the build
    // tree, a self-contained folder), else ../share/quorbit/help/help.htm
    // (an install, wherever its prefix). Raises std::runtime_error, naming
    // the first place, when neither exists.
    static QString helpPageUrl(const QString& programFilePath);

    // The desktop's icon of the program if its theme has one, else the
    // built-in one, at every size.
    static QIcon programIcon();

    // The generator ZibblyCase draws from; its clock can be replaced.
    quorbit::ZibblyRandom& randomGenerator() { return m_random; }

    TFlatHint* FlatHint1;
    TOpenDialog* Open;
    TSaveDialog* Save;

public slots:
    void FormCreate();
    void FlatSpeedButton1Click();
    void FlatSpeedButton2Click();
    void FlatSpeedButton3Click();
    void Image2Click();
    void FlatSpeedButton4Click();
    void FlatSpeedButton5Click();
    void SourceMemoChange();
    void ZibblyCaseClick();
    void SourceMemoKeyUp(QKeyEvent* event);
    void SourceMemoKeyDown(QKeyEvent* event);

protected:
    bool event(QEvent* event) override;
    // A character key no control took is offered to the labels as an
    // accelerator.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createHint();
    void createDialogs();
    void createShortcuts();
    void centreOnDesktop();
    void autoConvert();

    bool m_centreWhenFramed = false;
    quorbit::ZibblyRandom m_random;
    quorbit::LineTransformer m_transformer {m_random};
};
