#include "ZibblyUnit.h"

#include "label/ASLink.h"
#include "QuorbitVersion.h"
#include "flat/TFlatHint.h"
#include "flat/TFlatMemo.h"
#include "flat/TFlatProgressBar.h"
#include "flat/TFlatSpeedButton.h"
#include "platform/TApplication.h"
#include "platform/TFileDialog.h"
#include "platform/TImage.h"
#include "platform/TextFile.h"
#include "platform/WinShell.h"
#include "ui_ZibblyUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QMimeData>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// How long a run started by a key converts before it lets the next keys
// in: well under the time between two keystrokes.
constexpr std::chrono::milliseconds StretchTime(10);
const QColor RunningTextColor(Qt::black); // invisible on the black pane
const QColor DoneTextColor(Qt::blue);

// Where the help page may stand, from the program's folder.
const QStringList HelpPagePlaces = {QStringLiteral("help/help.htm"),
                                    QStringLiteral("../share/quorbit/help/help.htm")};
// The built-in icon: the theme icons compiled in, one file a size.
const QString BuiltInIcons = QStringLiteral(":/resources/icons/hicolor");

QFont controlFont()
{
    QFont font(QStringLiteral("Verdana"), 8);
    font.setBold(true);
    return font;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_form(std::make_unique<Ui::TForm1>())
    , m_stretchTime(StretchTime)
{
    m_form->setupUi(this);
    takeControlsFromForm();
    paintCheckBoxesAsTheFormSays();
    m_inputLines = std::make_unique<PaneLines>(*SourceMemo);
    // A paste or a drop the pane refused is told as every failure is.
    connect(SourceMemo, &TFlatMemo::refused, this, &TApplication::report);
    connect(SourceMemo, &TFlatMemo::filesDropped, this, &TForm1::loadDroppedFiles);
    setAcceptDrops(true); // a file dropped anywhere on the window
    setWindowTitle(QStringLiteral("Quorbit " QUORBIT_VERSION));
    setWindowIcon(programIcon());
    setFixedSize(size());
    createHint();
    createDialogs();
    createShortcuts();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::takeControlsFromForm()
{
    Image1 = m_form->Image1;
    Image2 = m_form->Image2;
    FlatSpeedButton1 = m_form->FlatSpeedButton1;
    FlatSpeedButton2 = m_form->FlatSpeedButton2;
    FlatSpeedButton3 = m_form->FlatSpeedButton3;
    FlatSpeedButton4 = m_form->FlatSpeedButton4;
    FlatSpeedButton5 = m_form->FlatSpeedButton5;
    FlatGauge1 = m_form->FlatGauge1;
    ASLink1 = m_form->ASLink1;
    ASLink2 = m_form->ASLink2;
    SourceMemo = m_form->SourceMemo;
    ResultMemo = m_form->ResultMemo;
    ZibblyCase = m_form->ZibblyCase;
    LeetText = m_form->LeetText;
    BackwardsText = m_form->BackwardsText;
    Auto = m_form->Auto;
}

void TForm1::paintCheckBoxesAsTheFormSays()
{
    // A check box fills its background with its palette's Button colour,
    // which the desktop's theme gives; the form gives each box its Window
    // colour, black, and that is what the box shows in every theme.
    for (QCheckBox* box : {ZibblyCase, LeetText, BackwardsText, Auto})
        box->setBackgroundRole(QPalette::Window);
}

void TForm1::createHint()
{
    FlatHint1 = new TFlatHint(this);
    FlatHint1->setObjectName(QStringLiteral("FlatHint1"));
    FlatHint1->setColorBackground(Qt::black);
    FlatHint1->setColorBorder(Qt::blue);
    FlatHint1->setFont(controlFont(), Qt::blue);
}

void TForm1::createShortcuts()
{
    // The five buttons carry their own keys (the form gives them); the
    // picture and the window take theirs here. Each runs what a click runs.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, Image2, &TImage::click);
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
}

void TForm1::createDialogs()
{
    Open = new TOpenDialog(this);
    Open->setObjectName(QStringLiteral("Open"));
    Open->setFilter(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
    Save = new TSaveDialog(this);
    Save->setObjectName(QStringLiteral("Save"));
    Save->setFilter(QStringLiteral("Text Files (*.txt)|*.txt|All files (*.*)|*.*"));
}

void TForm1::showCentredOnDesktop()
{
    centreOnDesktop();
    show();
    // The window manager's frame is known only once it has framed the
    // window; centre the whole window again then.
    m_centreWhenFramed = true;
    activateWindow();
    SourceMemo->setFocus();
}

void TForm1::centreOnDesktop()
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const QSize window = frameGeometry().size();
    move(std::max(0, (desktop.width() - window.width()) / 2),
         std::max(0, (desktop.height() - window.height()) / 2));
}

bool TForm1::event(QEvent* event)
{
    if (m_centreWhenFramed && event->type() == QEvent::WindowActivate) {
        m_centreWhenFramed = false;
        if (frameGeometry().size() != size())
            centreOnDesktop();
    }
    return QWidget::event(event);
}

void TForm1::changeEvent(QEvent* event)
{
    constexpr Qt::WindowStates OtherSizes = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (event->type() == QEvent::WindowStateChange && (windowState() & OtherSizes))
        setWindowState(windowState() & ~OtherSizes);
    QWidget::changeEvent(event);
}

// The window's creation handler has nothing to do: every setting is in the
// form. It stays so that the form's start has its one named place.
void TForm1::FormCreate()
{
}

quorbit::ConvertOptions TForm1::tickedOptions() const
{
    return {ZibblyCase->isChecked(), LeetText->isChecked(), BackwardsText->isChecked()};
}

QString TForm1::ProcessLine(const QString& line)
{
    return QString::fromStdString(m_transformer.processLine(line.toStdString(), tickedOptions()));
}

void TForm1::FlatSpeedButton1Click()
{
    beginRun(false); // in place of any run under way: this one converts what it would
    // The output is invisible while it is made. A run a key starts leaves
    // the last output in view while it pauses.
    ResultMemo->setFontColor(RunningTextColor);
    continueRun(ConversionRun::Clock::time_point::max());
}

void TForm1::beginRun(bool afterKey)
{
    SourceMemo->repaint();
    FlatGauge1->setPosition(0);
    // After a key the last run goes on from the first line that changed:
    // the lines before it would convert to what they did. Not so under
    // ZibblyCase, whose every run draws all the letters afresh.
    const quorbit::ConvertOptions options = tickedOptions();
    if (afterKey && m_lastRun && m_lastRun->options() == options && !options.zibblyCase)
        m_run = std::move(m_lastRun);
    else
        m_run = std::make_unique<ConversionRun>(*m_inputLines, m_transformer, options, [this](int percent) {
            FlatGauge1->setPosition(percent); // repaints at once
        });
    m_lastRun.reset();
}

// Converts until the run is done, and shows its output, or until the
// deadline; true when done.
//
// A run that fails ends there: the lines converted so far stay, and only
// they, and the error box tells why. It is done then too.
bool TForm1::continueRun(ConversionRun::Clock::time_point deadline)
{
    try {
        if (!m_run->convertUntil(deadline))
            return false;
    } catch (const std::exception&) {
        ResultMemo->setFontColor(RunningTextColor);
        showRunOutput();
        m_run.reset();
        TApplication::reportCurrentException();
        return true;
    }
    finishRun();
    return true;
}

void TForm1::finishRun()
{
    showRunOutput();
    m_lastRun = std::move(m_run);
    FlatGauge1->setPosition(0);
    ResultMemo->setFontColor(DoneTextColor);
    // The output line that is the conversion of the input line holding the
    // caret.
    SetMemoLine(ResultMemo, SourceMemo->caretLine());
}

void TForm1::showRunOutput()
{
    // The output is collected and handed to the pane once, in place of the
    // old: far faster than a line at a time, and the pane then redoes only
    // the lines that changed, which after a keystroke are one or two. A
    // pane that still shows this run's output as it was takes only the
    // lines from the first that changed.
    if (m_run->shownAt() == ResultMemo->buffer().revision())
        ResultMemo->showTextFrom(m_run->firstChangedLine(), m_run->changedOutput());
    else
        ResultMemo->showText(m_run->output());
    m_run->setShownAt(ResultMemo->buffer().revision());
}

void TForm1::finishPausedRun()
{
    if (m_run)
        continueRun(ConversionRun::Clock::time_point::max());
}

void TForm1::SetMemoLine(TFlatMemo* memo, int line)
{
    // The line with its line break, the caret at its start so that the
    // line itself is what scrolls into view.
    const TextBuffer& text = memo->buffer();
    if (line >= 0 && line < memo->lineCount()) {
        const int end = line + 1 < text.lineCount() ? text.lineStart(line + 1) : text.lineEnd(line);
        memo->setSelection(end, text.lineStart(line));
    } else {
        memo->setCaretPosition(text.length());
    }
}

void TForm1::FlatSpeedButton2Click()
{
    // The clipboard's text takes the place of all the input, in one paste
    // that checks the capacity before anything goes: text that does not fit
    // leaves the user's text as it was. No text there empties the pane.
    if (!SourceMemo->canPaste()) {
        SourceMemo->clearLines();
        return;
    }
    const int anchor = SourceMemo->anchorPosition();
    const int caret = SourceMemo->caretPosition();
    SourceMemo->selectAll();
    if (!SourceMemo->pasteFromClipboard()) // its change converts, with Auto ticked
        SourceMemo->setSelection(anchor, caret);
}

void TForm1::FlatSpeedButton3Click()
{
    finishPausedRun(); // what goes is the conversion of the text as it is now
    ResultMemo->selectAll();
    ResultMemo->copy(); // an empty output copies nothing
}

QString TForm1::helpPageUrl(const QString& programFilePath)
{
    // A proper file URL, so that blanks or a "#" in the folder's path
    // still lead to the page.
    const QDir folder = QFileInfo(programFilePath).absoluteDir();
    for (const QString& place : HelpPagePlaces) {
        const QString page = QDir::cleanPath(folder.filePath(place));
        if (QFileInfo(page).isFile())
            return QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded);
    }
    // A click that opens nothing must say why.
    throw std::runtime_error("Cannot find the help page " + folder.filePath(HelpPagePlaces.front()).toStdString());
}

QIcon TForm1::programIcon()
{
    QIcon builtIn;
    QDirIterator sizes(BuiltInIcons, {QStringLiteral(QUORBIT_APPLICATION_ID ".png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (sizes.hasNext())
        builtIn.addFile(sizes.next());
    return QIcon::fromTheme(QStringLiteral(QUORBIT_APPLICATION_ID), builtIn);
}

void TForm1::Image2Click()
{
    // The window opens its page as the labels open theirs. No program for
    // the page brings no message of ours; no page does.
    TApplication::handle([this] {
        OpenWithShell(helpPageUrl(QCoreApplication::applicationFilePath()), QString(), QString(),
                      SW_SHOWNOACTIVATE);
    });
}

std::intptr_t TForm1::OpenWithShell(const QString& FileName, const QString& Params, const QString& Directory,
                                    int ShowCmd)
{
    const QByteArray file = FileName.toUtf8();
    const QByteArray parameters = Params.toUtf8();
    const QByteArray folder = Directory.toUtf8();
    return ShellExecuteA(this, nullptr, file.constData(), parameters.constData(), folder.constData(), ShowCmd);
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() == 1) {
        for (TASLink* link : findChildren<TASLink*>()) {
            if (link->DialogChar(text.front())) {
                event->accept();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void TForm1::FlatSpeedButton4Click()
{
    loadInput([this]() -> std::optional<QString> {
        if (!Open->Execute(this))
            return std::nullopt;
        return Open->FileName;
    });
}

void TForm1::openFile(const QString& fileName)
{
    loadInput([&fileName]() -> std::optional<QString> { return fileName; });
}

void TForm1::loadInput(const std::function<std::optional<QString>()>& chooseFile)
{
    // The input pane's changes convert nothing until the load is over,
    // however it ends; a load that fails is told once the change handler
    // is attached again.
    TApplication::handle([this, &chooseFile] {
        const QScopedValueRollback detached(m_changeHandlerDetached, true);
        if (const std::optional<QString> fileName = chooseFile())
            SourceMemo->replaceText(readTextFile(*fileName, SourceMemo->capacity()));
        SourceMemo->repaint();
        repaint();
        autoConvert(); // after a cancelled dialog too
    });
}

void TForm1::loadDroppedFiles(const QStringList& fileNames)
{
    // Of several files dropped at once, the first is loaded, as the input
    // pane holds one text.
    if (!fileNames.isEmpty())
        openFile(fileNames.constFirst());
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!TFlatMemo::droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QStringList files = TFlatMemo::droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Loaded once the drop is over, so that the source hears of it first.
    QMetaObject::invokeMethod(this, [this, files] { loadDroppedFiles(files); }, Qt::QueuedConnection);
}

void TForm1::FlatSpeedButton5Click()
{
    // The button, its place and its tooltip all speak of the output text,
    // so the output pane is what is saved: the conversion of the text as it
    // is now.
    finishPausedRun();
    if (Save->Execute(this))
        TApplication::handle([this] { writeTextFile(Save->FileName, ResultMemo->text()); });
}

void TForm1::SourceMemoChange()
{
    if (m_changeHandlerDetached || !Auto->isChecked())
        return;
    // Commands convert at once. A key converts for a stretch at once and
    // then pauses, so that the next keys are taken while it goes on; a run
    // under way takes the change of a key as it comes to its line. A key
    // that waited behind a conversion has others waiting behind it: the run
    // starts after the last of them.
    const QKeyEvent* key = SourceMemo->keyInProgress();
    if (!key) {
        FlatSpeedButton1Click();
        return;
    }
    // Asked for every key, a run under way or not: each key's delay tells
    // the lag what an unhindered key's is.
    const bool waited = m_inputLag.waited(*key);
    if (m_run)
        return;
    beginRun(true);
    if (waited || !continueRun(ConversionRun::Clock::now() + m_stretchTime))
        scheduleStretch();
}

void TForm1::scheduleStretch()
{
    if (m_stretchScheduled)
        return;
    m_stretchScheduled = true;
    QMetaObject::invokeMethod(this, &TForm1::runScheduledStretch, Qt::QueuedConnection);
}

void TForm1::runScheduledStretch()
{
    m_stretchScheduled = false;
    if (!m_run)
        return;
    // Auto-Zibbly unticked meanwhile: the text is converted when asked.
    if (!Auto->isChecked()) {
        m_run.reset();
        return;
    }
    if (!continueRun(ConversionRun::Clock::now() + m_stretchTime))
        scheduleStretch();
}

void TForm1::ZibblyCaseClick()
{
    autoConvert();
}

void TForm1::autoConvert()
{
    if (Auto->isChecked())
        FlatSpeedButton1Click();
}

// The input pane's key handlers are bound but do nothing, so that every key
// acts as in a standard edit: neither changes nor swallows a key.
void TForm1::SourceMemoKeyUp(QKeyEvent*)
{
}

void TForm1::SourceMemoKeyDown(QKeyEvent*)
{
}
