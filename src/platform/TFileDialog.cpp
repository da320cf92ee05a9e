#include "TFileDialog.h"

#include <QFileDialog>

#include <utility>

namespace {

TFileDialog::Answerer& answerer()
{
    static TFileDialog::Answerer instance;
    return instance;
}

} // namespace

TFileDialog::TFileDialog(Kind kind, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
{
}

void TFileDialog::setAnswerer(Answerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}

QStringList TFileDialog::nameFilters() const
{
    const QStringList parts = m_filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString pattern = parts[i + 1];
        if (pattern == QLatin1String("*.*"))
            description.replace(QLatin1String("(*.*)"), QLatin1String("(*)"));
        filters.append(description);
    }
    return filters;
}

bool TFileDialog::Execute(QWidget* owner)
{
    if (answerer()) {
        const std::optional<QString> answer = answerer()(*this);
        if (answer)
            FileName = *answer;
        return answer.has_value();
    }
    return showDialog(owner);
}

bool TFileDialog::showDialog(QWidget* owner)
{
    // The desktop's own chooser where its platform theme or portal offers
    // one (GTK, KDE, xdg-desktop-portal), with its bookmarks and recent
    // files; Qt's own elsewhere, as on a bare X server.
    QFileDialog dialog(owner);
    dialog.setAcceptMode(m_kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_kind == Kind::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt's own dialog titles itself "Open" or "Save As"; a desktop's chooser
    // would show no title at all, so it gets the same standard one, in the
    // user's language.
    dialog.setWindowTitle(m_kind == Kind::Open ? QFileDialog::tr("Open") : QFileDialog::tr("Save As"));
    const QStringList filters = nameFilters();
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(m_filterIndex));
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    m_filterIndex = std::max<int>(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    return true;
}
