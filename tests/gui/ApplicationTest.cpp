// The application object's default error box: its title and its text.

#include "FormTestSupport.h"
#include "platform/JpegDecoder.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <memory>

// Checks how TApplication names the program, ends an error text and goes on after an exception in
// an event handler, then how the JPEG decoder refuses damaged data and how Qt's texts change
// language. The two table tests call static functions with one row at a time. The exception test
// sends a real event through the application instead, so that catching, wording and reporting are
// tried together. The last test changes the language of the whole running application, so it ends
// by installing English again.
class ApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    void title_data();
    void title();
    void fullStopRule_data();
    void fullStopRule();
    void handlerExceptionIsReportedAndTheProgramGoesOn();
    void corruptJpegIsACleanError();
    void qtTextsFollowTheLanguage();
};

void ApplicationTest::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // The title is the file name cut at its first dot. The first letter stays as it is, so quorbit
    // keeps its small q, and the letters after it become lower case.
    QTest::newRow("plain") << "/usr/bin/quorbit" << "quorbit";
    QTest::newRow("up to the first dot") << "/opt/Quorbit.exe" << "Quorbit";
    QTest::newRow("rest lower case") << "/x/ZIBBLY.tool.exe" << "Zibbly";
}

void ApplicationTest::title()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TApplication::applicationTitle(path), title);
}

void ApplicationTest::fullStopRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter") << "Cannot open file a.txt" << "Cannot open file a.txt.";
    QTest::newRow("full stop") << "Stream write error." << "Stream write error.";
    // The last character's code is weighed against the full stop's, 46: '!' is 33 and ',' is 44,
    // so both stay as they are, but '/' is 47 and gets a stop.
    QTest::newRow("exclamation below the stop") << "Oops!" << "Oops!";
    QTest::newRow("comma below the stop") << "a," << "a,";
    QTest::newRow("slash above the stop") << "a/" << "a/.";
    QTest::newRow("digit") << "Error 42" << "Error 42.";
    QTest::newRow("empty") << "" << "";
}

void ApplicationTest::fullStopRule()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(TApplication::errorBoxText(message), text);
}

namespace {
class Thrower : public QObject
{
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Text exceeds memo capacity");
        return QObject::event(event);
    }
};
} // namespace

void ApplicationTest::handlerExceptionIsReportedAndTheProgramGoesOn()
{
    auto* application = qobject_cast<TApplication*>(QCoreApplication::instance());
    QStringList reported;
    application->setErrorReporter([&reported](const QString& title, const QString& text) {
        reported << title << text;
    });
    Thrower thrower;
    QEvent event(QEvent::User);
    // The exception must not come out of this call; the event counts as not handled.
    QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
    QCOMPARE(reported, (QStringList {QStringLiteral("application_tests"), QStringLiteral("Text exceeds memo capacity.")}));
}

void ApplicationTest::corruptJpegIsACleanError()
{
    QFile file(QStringLiteral(":/resources/background.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    // The whole picture has to decode first, or the errors below could come from the resource and
    // not from the damage.
    QCOMPARE(decodeJpeg(good).size(), QSize(563, 422));
    QVERIFY_THROWS_EXCEPTION(JpegError, decodeJpeg(good.left(200)));
    QVERIFY_THROWS_EXCEPTION(JpegError, decodeJpeg(QByteArray("\xFF\xD8 not a picture")));
    QVERIFY_THROWS_EXCEPTION(JpegError, decodeJpeg(QByteArray()));
}

// Qt's own texts, here the panes' context menu, follow the desktop's
// language; the program's own stay as the design words them.
void ApplicationTest::qtTextsFollowTheLanguage()
{
    auto* application = qobject_cast<TApplication*>(QCoreApplication::instance());
    const auto menuTexts = [] {
        TFlatMemo pane;
        pane.setPlainText(QStringLiteral("text"));
        pane.selectAll();
        const std::unique_ptr<QMenu> menu(pane.createStandardContextMenu());
        QStringList texts;
        // Qt puts a shortcut behind a tab in the text; only the caption before it is compared.
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text().section(u'\t', 0, 0);
        }
        return texts;
    };
    QVERIFY2(application->installQtTranslations(QLocale(QLocale::German, QLocale::Germany)),
             "Qt's German texts, from qt6-translations-l10n");
    QCOMPARE(menuTexts(), (QStringList {"&R\u00fcckg\u00e4ngig", "Wieder&herstellen", "&Ausschneiden", "&Kopieren",
                                        "Einf&\u00fcgen", "L\u00f6schen", "Alles ausw\u00e4hlen"}));
    // The form is shown while German is installed, and its own caption must not change.
    auto form = showForm();
    QCOMPARE(form->FlatSpeedButton1->text(), QStringLiteral("Make it Z1bbLy"));
    application->installQtTranslations(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(menuTexts().first(), QStringLiteral("&Undo"));
}

QUORBIT_TEST_MAIN(ApplicationTest)

#include "ApplicationTest.moc"
