#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The open and save dialogs, shown modally with Qt's file dialog. Each
// remembers the file (full path) and the filter last confirmed in it, and
// offers them again next time. Execute() answers whether the user
// confirmed a file; a cancelled dialog changes nothing.
//
// Tests answer the dialogs through setAnswerer() instead of a person.
class TFileDialog : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Open, Save };
    // Returns the file to confirm, or nothing to cancel.
    using Answerer = std::function<std::optional<QString>(const TFileDialog& dialog)>;

    TFileDialog(Kind kind, QObject* parent);

    Kind kind() const { return m_kind; }

    // Pairs of description and pattern, all separated by "|".
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter) { m_filter = filter; }
    // Qt's form of the filter: "*.*" means every file, as it did where
    // these filters come from, so it becomes "*".
    QStringList nameFilters() const;
    int filterIndex() const { return m_filterIndex; }

    QString FileName;

    bool Execute(QWidget* owner);

    static void setAnswerer(Answerer answerer);

private:
    bool showDialog(QWidget* owner);

    Kind m_kind;
    QString m_filter;
    int m_filterIndex = 0;
};

class TOpenDialog : public TFileDialog
{
public:
    explicit TOpenDialog(QObject* parent) : TFileDialog(Kind::Open, parent) {}
};

class TSaveDialog : public TFileDialog
{
public:
    explicit TSaveDialog(QObject* parent) : TFileDialog(Kind::Save, parent) {}
};
