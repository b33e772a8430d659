/*
 * Edits one catalog entry in a window-modal dialog and writes it to the shared catalog on OK.
 * startWithEntry() loads the fields and remembers the target index, which closeCatalogEntrySheet()
 * later uses to store the new entry. The type title drives the rest: its ending selects the
 * identifier to show, its beginning selects the placeholders, and the title itself is passed on
 * when the entry is made. Cancel leaves the catalog as it was.
 */
#include "app/Windows/QVCatalogEntrySheet.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Catalog/QVCatalogEntry.h"
#include "platform/Range.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

// These titles are also keys: they are compared with an entry's type, tested by prefix and suffix
// below and handed to the entry factory. Rewording one means changing those places too.
const QStringList& QVCatalogEntrySheet::entryTypes()
{
    static const QStringList types{"Public ID",         "Delegate Public ID", "System ID",
                                   "Delegate System ID", "Rewrite System ID",  "URI",
                                   "Delegate URI",       "Rewrite URI",        "External Catalog"};
    return types;
}

// Matches the end of the type, so the plain, "Delegate" and "Rewrite" forms share a branch:
// "Public ID" and "Delegate Public ID" both give the public ID. "External Catalog" matches none
// and gives a null string.
QString QVCatalogEntrySheet::identifierOfEntry(const QVCatalogEntry& entry)
{
    const QString type = entry.catalogEntryType();
    if (type.endsWith(QLatin1String("Public ID")))
        return entry.publicID();
    if (type.endsWith(QLatin1String("System ID")))
        return entry.systemID();
    if (type.endsWith(QLatin1String("URI")))
        return entry.URI();
    return QString();
}

QVCatalogEntrySheet::QVCatalogEntrySheet(std::shared_ptr<QVCatalog> catalog, QWidget* parent)
    : QDialog(parent), m_catalog(std::move(catalog))
{
    setObjectName(QStringLiteral("catalogEntryWindow"));
    setWindowModality(Qt::WindowModal);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("catalogEntryMapFromType"));
    m_type->addItems(entryTypes());
    m_mapFrom = new QLineEdit(this);
    m_mapFrom->setObjectName(QStringLiteral("catalogEntryMapFromValue"));
    m_mapTo = new QLineEdit(this);
    m_mapTo->setObjectName(QStringLiteral("catalogEntryMapToURL"));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    browse->setObjectName(QStringLiteral("catalogEntryBrowse"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("catalogEntryCancel"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("catalogEntryOK"));
    ok->setDefault(true);

    auto* mapTo = new QHBoxLayout;
    mapTo->addWidget(m_mapTo);
    mapTo->addWidget(browse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Map:"), m_type);
    form->addRow(QStringLiteral("From:"), m_mapFrom);
    form->addRow(QStringLiteral("To:"), mapTo);
    form->addRow(buttons);

    connect(m_type, &QComboBox::activated, this, &QVCatalogEntrySheet::catalogEntryMapFromTypeSelected);
    connect(browse, &QPushButton::clicked, this, &QVCatalogEntrySheet::selectCatalogEntryFile);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QVCatalogEntrySheet::closeCatalogEntrySheet);
}

void QVCatalogEntrySheet::startWithEntry(const QVCatalogEntry* entry, quint64 index)
{
    // Kept until OK, so each use of the sheet has to start here; otherwise the index of the
    // previous use would still apply.
    m_index = index;
    if (entry) {
        // indexOf() gives -1 for a type not in the list, which max() turns into 0, the first type.
        m_type->setCurrentIndex(std::max(0, int(entryTypes().indexOf(entry->catalogEntryType()))));
        m_mapFrom->setText(identifierOfEntry(*entry));
        m_mapTo->setText(entry->URL().isNull() ? QString() : entry->URL().absoluteString());
    } else {
        m_type->setCurrentIndex(0);
        m_mapFrom->clear();
        m_mapTo->clear();
    }
    m_type->setFocus();
}

// Fits the placeholders to the chosen type and disables the map-from field for "External Catalog",
// which has no identifier to map.
void QVCatalogEntrySheet::catalogEntryMapFromTypeSelected()
{
    const QString type = m_type->currentText();
    QString from = QStringLiteral("%1 to map from").arg(type);
    QString to = QStringLiteral("URL to map to");
    if (type.startsWith(QLatin1String("Delegate"))) {
        // Skips "Delegate " with its space, 9 characters: "Delegate Public ID" becomes "Public ID
        // prefix to delegate".
        from = QStringLiteral("%1 prefix to delegate").arg(type.mid(9));
        to = QStringLiteral("URL of catalog to delegate to");
    } else if (type.startsWith(QLatin1String("Rewrite"))) {
        // "Rewrite " is 8 characters long, so "Rewrite URI" becomes "URI prefix to rewrite".
        from = QStringLiteral("%1 prefix to rewrite").arg(type.mid(8));
        to = QStringLiteral("URL prefix to rewrite to");
    } else if (type == QLatin1String("External Catalog")) {
        from.clear();
        to = QStringLiteral("URL of catalog");
    }
    m_mapFrom->setEnabled(type != QLatin1String("External Catalog"));
    m_mapFrom->setPlaceholderText(from);
    m_mapTo->setPlaceholderText(to);
}

void QVCatalogEntrySheet::closeCatalogEntrySheet()
{
    const QString type = m_type->currentText();
    // An empty field gives a null URL without going through the parser.
    const platform::URL url = m_mapTo->text().isEmpty() ? platform::URL() : platform::URL::URLWithString(m_mapTo->text());
    const auto entry = QVCatalogEntry::catalogEntryWithTypeFromURL(type, m_mapFrom->text(), url);
    // When no entry can be made for the type, the catalog is left alone and the case is logged;
    // the sheet closes either way.
    if (!entry)
        QVLogFunction(QVLogLevelInformation, "unknown catalog entry of type \"%@\"", type);
    else
        m_catalog->setCatalogEntryAtIndex(entry, m_index);
    accept();
}

void QVCatalogEntrySheet::selectCatalogEntryFile()
{
    // The dialog opens in the folder of the current target: a file URL gives its path, other
    // non-empty text is taken as a path itself, and an empty field leaves the folder to the
    // dialog. For /a/b/c.xml the folder is /a/b.
    QString start;
    if (const platform::URL url = platform::URL::URLWithString(m_mapTo->text()); !url.isNull() && url.isFileURL())
        start = url.path();
    else if (!m_mapTo->text().isEmpty())
        start = m_mapTo->text();
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Select File..."),
                                                      start.isEmpty() ? QString() : QFileInfo(start).absolutePath(),
                                                      QString(), nullptr, QFileDialog::DontUseNativeDialog);
    // The path is empty when the user cancels; the field then keeps its text.
    if (!path.isEmpty())
        m_mapTo->setText(platform::URL::fileURLWithPath(path).absoluteString());
}
