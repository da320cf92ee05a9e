#pragma once

#include <QByteArray>
#include <QMimeData>

// Plain text on the clipboard or in a drag, kept as UTF-8: for most text
// half the size of Qt's UTF-16, made without a copy of the text in UTF-16,
// and what other programs ask for, handed to them as it is. Qt's text is
// decoded from it only where this program pastes or drops it.
class Utf8MimeData : public QMimeData
{
    Q_OBJECT

public:
    explicit Utf8MimeData(QByteArray text);

    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QByteArray m_text;
};
