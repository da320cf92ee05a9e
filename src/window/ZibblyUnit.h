#pragma once

// Quorbit's main window. The form description (resources/ZibblyUnit.ui)
// places every control and binds its events to the handlers below by name.
// The text conversion itself lives in src/convert (no Qt), a run of it over
// a source of lines in src/run (Qt Core), which reads the input pane
// through PaneLines; our flat-look controls in src/flat; the hyperlink
// label in src/label; the services they all rest on (application object
// and error box, pictures, text files, file dialogs, text drawing, opening
// URLs) in src/platform.

#include "LineTransformer.h"
#include "PaneLines.h"
#include "run/ConversionRun.h"
#include "ZibblyRandom.h"
#include "platform/InputLag.h"

#include <QIcon>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QKeyEvent;
class TASLink;
class TFlatHint;
class TFlatMemo;
class TFlatProgressBar;
class TFlatSpeedButton;
class TImage;
class TOpenDialog;
class TSaveDialog;

namespace Ui {
class TForm1;
}

class Ui_TForm1;

class TForm1 : public QWidget
{
    Q_OBJECT
    friend class ::Ui_TForm1; // binds the form's events to the handlers

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Shows the window centred on the whole desktop, input pane focused.
    void showCentredOnDesktop();

    // Loads a file into the input pane as From File loads the one the user
    // chose (an error box when it cannot), and converts it with
    // Auto-Zibbly ticked: a file dropped, or named on the command line.
    void openFile(const QString& fileName);

    // Selects the line of `memo` with the given index, with its line break,
    // and scrolls it into view; past the last line, puts the caret at the
    // end with nothing selected.
    void SetMemoLine(TFlatMemo* memo, int line);
    // One input line converted under the ticked options.
    QString ProcessLine(const QString& line);
    quorbit::ConvertOptions tickedOptions() const;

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

    // How long a run a key starts converts before it pauses to let the
    // next keys in, and again after each pause.
    void setStretchTime(std::chrono::milliseconds time) { m_stretchTime = time; }

protected:
    bool event(QEvent* event) override;
    // The window has one size: a maximise or full-screen request (a title
    // bar the client draws may offer one) is undone.
    void changeEvent(QEvent* event) override;
    // A character key no control took is offered to the labels as an
    // accelerator.
    void keyPressEvent(QKeyEvent* event) override;
    // A file dropped anywhere on the window is loaded.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The controls, under the names the form gives them. Only the window's
    // own code reaches them; tests find them by those names, as a screen
    // reader does.
    TImage* Image1;
    TImage* Image2;
    TFlatSpeedButton* FlatSpeedButton1; // "Make it Z1bbLy": convert
    TFlatSpeedButton* FlatSpeedButton2; // "<- From Clipboard"
    TFlatSpeedButton* FlatSpeedButton3; // "To Clipbioard ->": To Clipboard
    TFlatSpeedButton* FlatSpeedButton4; // "<- From File"
    TFlatSpeedButton* FlatSpeedButton5; // "To File ->"
    TFlatProgressBar* FlatGauge1;
    TASLink* ASLink1;
    TASLink* ASLink2;
    TFlatMemo* SourceMemo;
    TFlatMemo* ResultMemo;
    QCheckBox* ZibblyCase;
    QCheckBox* LeetText;
    QCheckBox* BackwardsText;
    QCheckBox* Auto;
    TFlatHint* FlatHint1;
    TOpenDialog* Open;
    TSaveDialog* Save;

private slots:
    // The handlers the form binds the controls' events to (uic's class is
    // a friend for that alone).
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

private:
    // The window's own way to the desktop, as the label has its own: the
    // desktop's default program for a document or URL, this window its
    // owner; above 32 means it was taken.
    std::intptr_t OpenWithShell(const QString& FileName, const QString& Params, const QString& Directory,
                                int ShowCmd);
    // From File's work, for the file `chooseFile` names (nothing: the
    // dialog was cancelled), in place of the input; its failure reported.
    void loadInput(const std::function<std::optional<QString>()>& chooseFile);
    void loadDroppedFiles(const QStringList& fileNames);
    void takeControlsFromForm();
    void paintCheckBoxesAsTheFormSays();
    void createHint();
    void createDialogs();
    void createShortcuts();
    void centreOnDesktop();
    void autoConvert();
    void beginRun(bool afterKey);
    bool continueRun(ConversionRun::Clock::time_point deadline);
    void finishRun();
    void showRunOutput();
    void finishPausedRun();
    void scheduleStretch();
    void runScheduledStretch();

    std::unique_ptr<Ui::TForm1> m_form;
    bool m_centreWhenFramed = false;
    // While From File runs, the input pane's changes convert nothing.
    bool m_changeHandlerDetached = false;
    // Keystrokes that waited while a conversion ran are converted once,
    // after the last of them.
    InputLag m_inputLag;
    quorbit::ZibblyRandom m_random;
    quorbit::LineTransformer m_transformer {m_random};
    // The input pane as the runs read it.
    std::unique_ptr<PaneLines> m_inputLines;
    // The conversion under way; one started by a key pauses between
    // stretches of lines, so that the keys typed meanwhile are taken.
    std::unique_ptr<ConversionRun> m_run;
    // The last conversion done, which a key's run goes on from while the
    // options are the same.
    std::unique_ptr<ConversionRun> m_lastRun;
    std::chrono::milliseconds m_stretchTime;
    bool m_stretchScheduled = false;
};
