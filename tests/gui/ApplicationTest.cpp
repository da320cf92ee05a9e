// The application object's default error box: its title and its text.

#include "FormTestSupport.h"
#include "platform/JpegDecoder.h"

#include <QFile>
#include <QTest>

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
};

void ApplicationTest::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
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
    QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
    QCOMPARE(reported, (QStringList {QStringLiteral("application_tests"), QStringLiteral("Text exceeds memo capacity.")}));
}

void ApplicationTest::corruptJpegIsACleanError()
{
    QFile file(QStringLiteral(":/resources/background.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    QCOMPARE(decodeJpeg(good).size(), QSize(563, 422));
    QVERIFY_THROWS_EXCEPTION(JpegError, decodeJpeg(good.left(200)));
    QVERIFY_THROWS_EXCEPTION(JpegError, decodeJpeg(QByteArray("\xFF\xD8 not a picture")));
    QVERIFY_THROWS_EXCEPTION(JpegError, decodeJpeg(QByteArray()));
}

QUORBIT_TEST_MAIN(ApplicationTest)

#include "ApplicationTest.moc"
