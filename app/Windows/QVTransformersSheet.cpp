/*
 * Edits a list of transformer configurations in memory, each a QVariantMap in m_configs, through a
 * list of names on the left and shared fields on the right. The row of the list is the index into
 * m_configs, so each change to that list is followed by refreshNames() and then a selection before
 * anything else reads the row. Typing, picking a path and choosing a type write to the map of the
 * selected row, while showSelected() goes the other way and fills the fields from it. The Done
 * button just accepts the dialog; handing the list to the registry is the separate step apply().
 */
#include "app/Windows/QVTransformersSheet.h"

#include "QVServices/QVSPreferences.h"
#include "QVXML/Transform/QVXSLTransformer.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One chooser is shared by all sheets. It starts as an empty std::function, which
// choosePathForKey() takes as the sign to open Qt's own dialog.
QVTransformersSheet::FileChooser& installedChooser()
{
    static auto* chooser = new QVTransformersSheet::FileChooser;  // outlives exit
    return *chooser;
}

}  // namespace

// Passing an empty function brings Qt's own dialog back.
void QVTransformersSheet::setFileChooser(FileChooser chooser)
{
    installedChooser() = std::move(chooser);
}

// Returns true when a path was stored, so that callers can refresh the preview only after a real
// change.
bool QVTransformersSheet::choosePathForKey(const QString& title, const QString& key, QLineEdit* field)
{
    const FileChooser& chooser = installedChooser();
    const QString path = chooser ? chooser(this, title)
                                 : QFileDialog::getOpenFileName(this, title, QString(), QString(), nullptr,
                                                                QFileDialog::DontUseNativeDialog);
    // The selection is checked after the chooser has closed, so with no row selected the chosen
    // path is dropped and the field keeps its text.
    if (path.isEmpty() || selectedIndex() < 0)
        return false;
    // Both calls are needed: setText() does not emit textEdited, so the handler that stores typed
    // text does not run for a picked path.
    setValue(key, path);
    field->setText(path);
    return true;
}

void QVTransformersSheet::selectJavaPath()
{
    if (choosePathForKey(QStringLiteral("Select Java Command..."), QVXSLTransformerConfigKeyCommandPath, m_commandPath))
        transformerSaxonEdited();
}

void QVTransformersSheet::selectSaxonJarPath()
{
    if (choosePathForKey(QStringLiteral("Select Saxon Jar File..."), QVXSLTransformerConfigKeySaxonJarPath, m_jarPath))
        transformerSaxonEdited();
}

void QVTransformersSheet::selectSaxonDylibPath()
{
    choosePathForKey(QStringLiteral("Select Saxon Dylib File..."), QVXSLTransformerConfigKeySaxonCDylibPath, m_dylibPath);
}

// The position in this table is also the row in the type pop-up and the page number in m_tabs, so
// a new or moved entry needs the same change in the order of the pages. The titles are compared by
// prefix in transformerTypeSelected(), so none may begin with another.
const std::vector<QVTransformersSheet::Type>& QVTransformersSheet::types()
{
    static const std::vector<Type> types{
        {"LibXSLT (Built-in)", "QVXSLTransformerLibXSLT", "ConfiguringXSLTransformersLibXSLT"},
        {"Saxon/Java (External)", "QVXSLTransformerSaxon", "ConfiguringXSLTransformersSaxonJava"},
        {"Saxon/C (External)", "QVXSLTransformerSaxonC", "ConfiguringXSLTransformersSaxonC"},
        {"Other (External)", "QVXSLTransformer", "ConfiguringXSLTransformersOther"},
    };
    return types;
}

QVTransformersSheet::QVTransformersSheet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("transformersWindow"));
    setWindowModality(Qt::WindowModal);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("transformersTableView"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("transformerType"));
    for (const Type& type : types())
        m_type->addItem(type.title);
    m_displayName = new QLineEdit(this);
    m_displayName->setObjectName(QStringLiteral("transformerDisplayName"));

    // One tab per kind; the external kinds' fields are shared between the tabs that use them.
    m_tabs = new QStackedWidget(this);
    m_tabs->setObjectName(QStringLiteral("transformerConfigurationTabView"));
    m_commandPath = new QLineEdit;
    m_commandPath->setObjectName(QStringLiteral("transformerSaxonCommandPath"));
    m_jarPath = new QLineEdit;
    m_jarPath->setObjectName(QStringLiteral("transformerSaxonJarPath"));
    m_arguments = new QLineEdit;
    m_arguments->setObjectName(QStringLiteral("transformerSaxonArguments"));
    m_dylibPath = new QLineEdit;
    m_dylibPath->setObjectName(QStringLiteral("transformerSaxonDylibPath"));
    m_commandLine = new QLabel;
    m_commandLine->setObjectName(QStringLiteral("transformerSaxonCommandLine"));
    m_commandLine->setWordWrap(true);
    m_commandLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* builtIn = new QLabel(QStringLiteral("The built-in transformer needs no settings."));
    auto* external = new QWidget;
    auto* externalForm = new QFormLayout(external);
    // Puts a field and its Browse button in one row. The name is the button's object name, and
    // pick is the member function that its click calls.
    auto withBrowse = [this](QLineEdit* field, const char* name, void (QVTransformersSheet::*pick)()) {
        auto* row = new QHBoxLayout;
        auto* browse = new QPushButton(QStringLiteral("Browse..."));
        browse->setObjectName(QLatin1String(name));
        connect(browse, &QPushButton::clicked, this, pick);
        row->addWidget(field);
        row->addWidget(browse);
        return row;
    };
    externalForm->addRow(QStringLiteral("Command:"), withBrowse(m_commandPath, "selectJavaPathButton", &QVTransformersSheet::selectJavaPath));
    externalForm->addRow(QStringLiteral("Saxon jar:"), withBrowse(m_jarPath, "selectSaxonJarPathButton", &QVTransformersSheet::selectSaxonJarPath));
    externalForm->addRow(QStringLiteral("Arguments:"), m_arguments);
    externalForm->addRow(QStringLiteral("Runs:"), m_commandLine);
    auto* saxonC = new QWidget;
    (new QFormLayout(saxonC))->addRow(QStringLiteral("Library:"), withBrowse(m_dylibPath, "selectSaxonDylibPathButton", &QVTransformersSheet::selectSaxonDylibPath));
    // The pages follow the order of types(): 0 is the built-in label, 1 the command fields, 2 the
    // library field and 3 an empty placeholder.
    m_tabs->addWidget(builtIn);
    m_tabs->addWidget(external);
    m_tabs->addWidget(saxonC);
    m_tabs->addWidget(new QWidget);  // "Other" shares the external page below
    // A widget can sit on just one page, so page 3 is swapped for page 1 as soon as it is shown.
    // The switch emits the signal again with index 1, which fails the test and ends there.
    connect(m_tabs, &QStackedWidget::currentChanged, this, [this, external](int index) {
        if (index == 3)  // the other external kind uses the same command fields
            m_tabs->setCurrentWidget(external);
    });

    auto* add = new QPushButton(QStringLiteral("+"), this);
    add->setObjectName(QStringLiteral("addTransformerButton"));
    auto* remove = new QPushButton(QStringLiteral("-"), this);
    remove->setObjectName(QStringLiteral("removeTransformerButton"));
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("hideTransformersSheetButton"));
    done->setDefault(true);

    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Name:"), m_displayName);
    right->addRow(QStringLiteral("Type:"), m_type);
    right->addRow(m_tabs);
    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(right, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(done);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    resize(640, 360);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { showSelected(); });
    // The activated signal comes from the user's choice alone, so setCurrentIndex() in
    // showSelected() does not rewrite the class of the configuration being shown.
    connect(m_type, &QComboBox::activated, this, &QVTransformersSheet::transformerTypeSelected);
    connect(m_displayName, &QLineEdit::textEdited, this, [this](const QString& text) {
        setValue(QVXSLTransformerConfigKeyDisplayName, text);
        QVSPreferences::sharedPreferences()->setDefaultTransformer(text);  // the default follows the typing
        refreshNames();
    });
    const std::pair<QLineEdit*, QString> fields[] = {{m_commandPath, QVXSLTransformerConfigKeyCommandPath},
                                                     {m_jarPath, QVXSLTransformerConfigKeySaxonJarPath},
                                                     {m_arguments, QVXSLTransformerConfigKeyArgumentString},
                                                     {m_dylibPath, QVXSLTransformerConfigKeySaxonCDylibPath}};
    // The lambda copies the key, since the array is gone once the constructor returns while the
    // connection lives on.
    for (const auto& [field, key] : fields)
        connect(field, &QLineEdit::textEdited, this, [this, key](const QString& text) {
            setValue(key, text);
            transformerSaxonEdited();
        });
    connect(add, &QPushButton::clicked, this, &QVTransformersSheet::addTransformer);
    connect(remove, &QPushButton::clicked, this, &QVTransformersSheet::removeTransformer);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
}

// Replaces m_configs, so edits not yet applied are lost. The loop runs to the end, so of several
// configurations with the default's name the last is selected; if none has it, the first is, and
// an empty list gives -1.
void QVTransformersSheet::reload()
{
    m_configs = QVXSLTransformer::transformerConfigs();
    refreshNames();
    const QString defaultName = QVSPreferences::sharedPreferences()->defaultTransformer();
    int selected = 0;
    for (int i = 0; i < m_configs.size(); ++i)
        if (m_configs[i].toMap().value(QVXSLTransformerConfigKeyDisplayName).toString() == defaultName)
            selected = i;
    selectIndex(m_configs.isEmpty() ? -1 : selected);
}

int QVTransformersSheet::selectedIndex() const
{
    return m_list->currentRow();
}

// The explicit showSelected() covers the case where the row number stays the same and the list
// emits no signal, although another configuration may now stand at that row.
void QVTransformersSheet::selectIndex(int index)
{
    m_list->setCurrentRow(index);
    showSelected();
}

// Rebuilds the list's rows from m_configs and keeps the row number where it can.
void QVTransformersSheet::refreshNames()
{
    // Without the blocker, clearing and refilling the list would run showSelected() in the middle,
    // which would reset the name field while the user types in it.
    const QSignalBlocker blocker(m_list);
    // Read before clear(), which drops the current row.
    const int row = m_list->currentRow();
    m_list->clear();
    for (const QVariant& config : m_configs) {
        const QString name = config.toMap().value(QVXSLTransformerConfigKeyDisplayName).toString();
        m_list->addItem(name.isEmpty() ? QStringLiteral("<Untitled>") : name);
    }
    // Keeps the row within the list: row 2 with two configurations left becomes 1, and an empty
    // list gives -1, meaning no selection.
    m_list->setCurrentRow(std::min(row, int(m_configs.size()) - 1));
}

void QVTransformersSheet::setValue(const QString& key, const QString& value)
{
    const int index = selectedIndex();
    if (m_loading || index < 0 || index >= m_configs.size())
        return;
    // toMap() returns a copy, so the changed map has to be put back into the list.
    QVariantMap config = m_configs[index].toMap();
    config[key] = value;
    m_configs[index] = config;
}

// With no valid row the map is empty and the text fields are cleared.
void QVTransformersSheet::showSelected()
{
    const int index = selectedIndex();
    const QVariantMap config = index >= 0 && index < m_configs.size() ? m_configs[index].toMap() : QVariantMap();
    // While this is set, setValue() ignores writes, so filling the fields cannot change the
    // configuration they are read from.
    m_loading = true;
    m_displayName->setText(config.value(QVXSLTransformerConfigKeyDisplayName).toString());
    m_commandPath->setText(config.value(QVXSLTransformerConfigKeyCommandPath).toString());
    m_jarPath->setText(config.value(QVXSLTransformerConfigKeySaxonJarPath).toString());
    m_arguments->setText(config.value(QVXSLTransformerConfigKeyArgumentString).toString());
    m_dylibPath->setText(config.value(QVXSLTransformerConfigKeySaxonCDylibPath).toString());
    // Class names are compared whole, because "QVXSLTransformer" is also the beginning of the
    // other three.
    const QString className = config.value(QVXSLTransformerConfigKeyTransformerClass).toString();
    for (size_t i = 0; i < types().size(); ++i)
        if (types()[i].className == className) {
            m_type->setCurrentIndex(int(i));
            m_tabs->setCurrentIndex(int(i));
        }
    m_loading = false;
    transformerSaxonEdited();
}

// Changes just the class entry; paths and arguments stay in the map, so switching the type back
// finds them again.
void QVTransformersSheet::transformerTypeSelected()
{
    const QString title = m_type->currentText();
    const int index = selectedIndex();
    if (index < 0 || index >= m_configs.size())
        return;
    QVariantMap config = m_configs[index].toMap();
    // Removed first, so that a title matching no type leaves the configuration without a class
    // instead of with the old one.
    config.remove(QVXSLTransformerConfigKeyTransformerClass);
    for (size_t i = 0; i < types().size(); ++i)
        if (title.startsWith(types()[i].title)) {
            config[QVXSLTransformerConfigKeyTransformerClass] = types()[i].className;
            m_tabs->setCurrentIndex(int(i));
        }
    m_configs[index] = config;
    transformerSaxonEdited();
}

// Builds a transformer from the selected map just to ask it for its command line. With no valid
// row the preview keeps its text.
void QVTransformersSheet::transformerSaxonEdited()
{
    const int index = selectedIndex();
    if (index < 0 || index >= m_configs.size())
        return;
    // An unusable configuration leaves the preview as it was.
    if (const auto transformer = QVXSLTransformer::transformerWithConfig(m_configs[index].toMap()))
        m_commandLine->setText(transformer->commandLine());
}

// Copies the selected configuration with all its settings, so "Saxon" yields "Copy of Saxon"; with
// nothing selected it starts from the first type, named after its title.
void QVTransformersSheet::addTransformer()
{
    const int index = selectedIndex();
    QVariantMap config;
    if (index >= 0 && index < m_configs.size()) {
        config = m_configs[index].toMap();
        config[QVXSLTransformerConfigKeyDisplayName] =
            QStringLiteral("Copy of %1").arg(config.value(QVXSLTransformerConfigKeyDisplayName).toString());
    } else {
        config[QVXSLTransformerConfigKeyTransformerClass] = types().front().className;
        config[QVXSLTransformerConfigKeyDisplayName] = types().front().title;
    }
    m_configs << config;
    // The new name goes to the preferences at once, while the configuration itself stays in
    // m_configs until apply().
    QVSPreferences::sharedPreferences()->setDefaultTransformer(config.value(QVXSLTransformerConfigKeyDisplayName).toString());
    refreshNames();
    // The new entry is the last one: with three configurations before, it is row 3.
    selectIndex(int(m_configs.size()) - 1);
}

// The entry that moves up into the gap is selected, or the new last one if the last was removed:
// removing row 2 of three selects row 1. Removing the sole entry gives -1 and clears the text
// fields.
void QVTransformersSheet::removeTransformer()
{
    const int index = selectedIndex();
    if (index < 0 || index >= m_configs.size())
        return;
    m_configs.removeAt(index);
    refreshNames();
    selectIndex(std::min(index, int(m_configs.size()) - 1));
}

// The selected row becomes the default transformer. With no valid row the list is still handed
// over, but the default's name is left as it was.
void QVTransformersSheet::apply()
{
    QVXSLTransformer::setTransformersWithConfig(m_configs);
    const int index = selectedIndex();
    if (index >= 0 && index < m_configs.size()) {
        const QString name = m_configs[index].toMap().value(QVXSLTransformerConfigKeyDisplayName).toString();
        QVXSLTransformer::setDefaultTransformerWithName(name);
        QVSPreferences::sharedPreferences()->setDefaultTransformer(name);
    }
    QVXSLTransformer::updatePreferences();
}
