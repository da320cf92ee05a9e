/*
 * Offers one UTF-8 byte array under two plain-text MIME names and answers a request for either
 * with the same bytes.
 */
#include "Utf8MimeData.h"

#include <QStringList>
#include <QVariant>

namespace {

const QString PlainText = QStringLiteral("text/plain");
const QString PlainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");

} // namespace

Utf8MimeData::Utf8MimeData(QByteArray text)
    : m_text(std::move(text))
{
}

bool Utf8MimeData::hasFormat(const QString& mimeType) const
{
    return mimeType == PlainText || mimeType == PlainTextUtf8;
}

QStringList Utf8MimeData::formats() const
{
    return {PlainText, PlainTextUtf8};
}

QVariant Utf8MimeData::retrieveData(const QString& mimeType, QMetaType) const
{
    // QMimeData decodes the bytes where text is asked for.
    if (hasFormat(mimeType))
        return m_text;
    // An invalid QVariant tells QMimeData that there is no data of this type.
    return {};
}
