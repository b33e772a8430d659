// The application's find buffer: the last searched text, shared by every window's search
// field. Qt's own find clipboard exists only on one desktop system, so the buffer lives in
// the process; a search writes it and every window reads it when the application becomes
// active.
//
// Main thread only.
#pragma once

#include <QObject>
#include <QString>

class QVFindBuffer : public QObject {
    Q_OBJECT

public:
    static QVFindBuffer& sharedFindBuffer();

    QString string() const { return m_string; }
    // Announces stringChanged only when the text changes.
    void setString(const QString& string);

signals:
    void stringChanged(const QString& string);

private:
    QString m_string;
};
