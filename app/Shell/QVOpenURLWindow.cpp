/*
 * Lays out a small dialog by hand: Open and Return lead to one slot that closes the window and
 * emits the trimmed text, while Cancel only closes.
 */
#include "app/Shell/QVOpenURLWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QVOpenURLWindow::QVOpenURLWindow(QWidget* parent) : QWidget(parent, Qt::Dialog), m_comboBox(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Open URL"));
    m_comboBox->setObjectName(QStringLiteral("_URLComboBox"));
    m_comboBox->setEditable(true);
    // Typed text does not join the list by itself; this class adds items in setRecentURLs alone.
    m_comboBox->setInsertPolicy(QComboBox::NoInsert);
    m_comboBox->setMinimumWidth(420);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* open = new QPushButton(QStringLiteral("Open"), this);
    open->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(open, &QPushButton::clicked, this, &QVOpenURLWindow::open);
    // Default-button handling of Return belongs to QDialog, and this is a plain widget, so the
    // field's Return is connected separately.
    connect(m_comboBox->lineEdit(), &QLineEdit::returnPressed, this, &QVOpenURLWindow::open);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(open);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("URL:"), this));
    layout->addWidget(m_comboBox);
    layout->addLayout(buttons);
}

void QVOpenURLWindow::setRecentURLs(const QVariantList& urls)
{
    // Clearing and refilling an editable combo box changes its field, so the typed text is saved
    // and put back.
    const QString edited = m_comboBox->currentText();
    m_comboBox->clear();
    for (const QVariant& url : urls)
        m_comboBox->addItem(url.toString());
    m_comboBox->setEditText(edited);
}

QStringList QVOpenURLWindow::recentURLs() const
{
    QStringList urls;
    for (int i = 0; i < m_comboBox->count(); ++i)
        urls.append(m_comboBox->itemText(i));
    return urls;
}

void QVOpenURLWindow::open()
{
    const QString text = m_comboBox->currentText().trimmed();
    close();
    if (!text.isEmpty())
        emit openRequested(text);
}
