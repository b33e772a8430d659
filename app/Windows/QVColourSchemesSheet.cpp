/*
 * Edits a private copy of the colour schemes, m_schemes, and shows their names in a list. Row n of
 * the list stands for element n of the copy, so each change to the copy is followed by refresh(),
 * which rebuilds the rows. reload() has to run before use, as the constructor loads nothing.
 * Changes reach the preferences through apply() or restoreDefaultSchemes(); the Done button itself
 * only accepts the dialog.
 */
#include "app/Windows/QVColourSchemesSheet.h"

#include "app/QVPreferences.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A scheme without a name gives an empty string and still gets a row, so rows and elements stay in
// step.
QString nameOf(const QVariant& scheme)
{
    return scheme.toMap().value(QStringLiteral("Name")).toString();
}

}  // namespace

QVColourSchemesSheet::QVColourSchemesSheet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("colourSchemesWindow"));
    setWindowModality(Qt::WindowModal);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("colourSchemesTable"));
    auto* add = new QPushButton(QStringLiteral("+"), this);
    add->setObjectName(QStringLiteral("addSchemeButton"));
    auto* remove = new QPushButton(QStringLiteral("-"), this);
    remove->setObjectName(QStringLiteral("removeSchemeButton"));
    auto* restore = new QPushButton(QStringLiteral("Restore Defaults"), this);
    restore->setObjectName(QStringLiteral("restoreDefaultSchemesButton"));
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("hideSchemesSheetButton"));
    done->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(restore);
    buttons->addStretch();
    buttons->addWidget(done);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(360, 300);
    connect(add, &QPushButton::clicked, this, &QVColourSchemesSheet::addScheme);
    connect(remove, &QPushButton::clicked, this, &QVColourSchemesSheet::removeScheme);
    connect(restore, &QPushButton::clicked, this, &QVColourSchemesSheet::restoreDefaultSchemes);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
}

void QVColourSchemesSheet::reload()
{
    m_schemes = QVSPreferences::sharedPreferences()->colourSchemes();
    refresh();
}

void QVColourSchemesSheet::refresh()
{
    // Read before clear(), which loses the current row.
    const int row = m_list->currentRow();
    m_list->clear();
    for (const QVariant& scheme : m_schemes)
        m_list->addItem(nameOf(scheme));
    // Keeps the selection within the list: removing the last of three schemes at row 2 leaves two,
    // and min(2, 1) selects row 1. An empty list gives -1, no selection.
    m_list->setCurrentRow(std::min(row, int(m_schemes.size()) - 1));
}

void QVColourSchemesSheet::addScheme()
{
    QVSPreferences* preferences = QVSPreferences::sharedPreferences();
    const int row = m_list->currentRow();
    if (row >= 0 && row < m_schemes.size())
        m_schemes << preferences->copyOfColourScheme(m_schemes[row].toMap());
    else if (auto* app = dynamic_cast<QVPreferences*>(preferences))
        m_schemes << app->copyOfDefaultColourScheme();
    else
        return;
    refresh();
    // refresh() has put the old selection back, so the new scheme at the end is selected
    // afterwards.
    m_list->setCurrentRow(int(m_schemes.size()) - 1);
}

void QVColourSchemesSheet::removeScheme()
{
    const int row = m_list->currentRow();
    // The row is -1 when nothing is selected.
    if (row < 0 || row >= m_schemes.size())
        return;
    m_schemes.removeAt(row);
    refresh();
}

void QVColourSchemesSheet::restoreDefaultSchemes()
{
    QVSPreferences* preferences = QVSPreferences::sharedPreferences();
    // The pending edits are stored first because the revert works on the preferences and reload()
    // then replaces m_schemes from there; without this, they would be lost. The button therefore
    // writes to the preferences at once, before Done.
    preferences->setColourSchemes(m_schemes);
    if (auto* app = dynamic_cast<QVPreferences*>(preferences))
        app->revertToDefaultColourSchemes();
    reload();
}

void QVColourSchemesSheet::apply()
{
    QVSPreferences::sharedPreferences()->setColourSchemes(m_schemes);
}
