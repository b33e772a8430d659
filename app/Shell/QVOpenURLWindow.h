// The Open-URL window: an editable list of recent addresses and an Open button. It only
// collects the text; the document controller opens it and keeps the recent list.
// Main thread only.
#pragma once

#include <QVariantList>
#include <QWidget>

class QComboBox;

class QVOpenURLWindow : public QWidget {
    Q_OBJECT

public:
    explicit QVOpenURLWindow(QWidget* parent = nullptr);

    // Replaces the list's items with the texts of `urls`, in order; the edited text stays.
    void setRecentURLs(const QVariantList& urls);
    QStringList recentURLs() const;
    QComboBox* comboBox() const { return m_comboBox; }

signals:
    // The Open button (or Return) with the field's text; nothing for an empty field.
    void openRequested(const QString& text);

private:
    void open();

    QComboBox* m_comboBox;
};
