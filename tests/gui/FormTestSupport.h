#pragma once

// What the window's test suites share: the main window shown as the program
// shows it, a recorder of the gauge's steps, and a main() that runs a suite
// under our application object (and so its error box).

#include "ShownForm.h"
#include "platform/TApplication.h"
#include "window/AccessibleInterfaces.h"

#include <QFile>

#include <QTest>

#include <memory>

// A file's bytes, written whole (the test fails otherwise) and read back.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline std::unique_ptr<ShownForm> showForm()
{
    auto form = std::make_unique<ShownForm>();
    form->showCentredOnDesktop();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// The fixture of the suites that test the window: before each test the
// window shown as the program shows it, after it none, and the file
// dialogs left to the user again. A suite that needs more declares its own
// init() or cleanup() and calls these.
class FormTest : public QObject
{
    Q_OBJECT

protected slots:
    void init()
    {
        m_form = showForm();
        QVERIFY(m_form);
    }
    void cleanup()
    {
        TFileDialog::setAnswerer({});
        m_form.reset();
    }

protected:
    std::unique_ptr<ShownForm> m_form;
};

// Records the gauge's position and the output colour at every repaint of
// the gauge: a conversion run repaints it at every change.
class GaugeRecorder : public QObject
{
public:
    explicit GaugeRecorder(ShownForm& form)
        : m_form(form)
    {
        form.FlatGauge1->installEventFilter(this);
    }

    QList<int> positions;
    QList<QColor> outputColours;

    // Every run over at least one line shows 100, once.
    qsizetype runs() const { return positions.count(100); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            positions.append(m_form.FlatGauge1->position());
            outputColours.append(m_form.ResultMemo->fontColor());
        }
        return false;
    }

private:
    ShownForm& m_form;
};

#define QUORBIT_TEST_MAIN(TestClass)                                                                       \
    int main(int argc, char** argv)                                                                        \
    {                                                                                                      \
        TApplication application(argc, argv);                                                             \
        application.setAttribute(Qt::AA_Use96Dpi, true); /* as QTEST_MAIN does */                          \
        installAccessibleInterfaces();                                                                     \
        TestClass test;                                                                                    \
        return QTest::qExec(&test, argc, argv);                                                            \
    }
