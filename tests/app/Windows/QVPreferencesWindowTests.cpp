// The preferences window: catalog entries made through the entry sheet resolve at once,
// transformers of each kind configured through the list sheet, the colour-scheme menu, the
// font names' alignment, and the window's picture.
#include "../AppPreferencesTestSupport.h"

#include "QVServices/QVSPreferences.h"
#include "app/QVPreferences.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogEntry.h"
#include "QVXML/Transform/QVXSLTransformer.h"
#include "app/Windows/QVCatalogEntrySheet.h"
#include "app/Windows/QVColourSchemesSheet.h"
#include "app/Windows/QVPreferencesWindowController.h"
#include "app/Windows/QVTransformerArrayOfDictionaryToArrayOfCatalogEntry.h"
#include "app/Windows/QVTransformersSheet.h"
#include "QVServices/QVException.h"
#include "platform/Range.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Each test works on a fresh catalog and a preferences window built over it, and drives the
// window's sheets and controls directly. A change made in a sheet is followed to where it ends up:
// the shared catalog, the stored preferences, the static list of transformers, or a menu rebuilt
// from them. The catalog is shared with the controller, so a test can query it right after a sheet
// closes. Preferences have to be launched before the controller is created, and the transformers,
// being static, are emptied again after every test.
class PreferencesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        preferences = QuorvelTest::launchAppPreferences();
        controller = std::make_unique<QVPreferencesWindowController>(catalog);
    }
    void TearDown() override
    {
        controller->window()->close();
        // Transformers configured by one test would otherwise still be there for the next, since
        // the list belongs to the class and not to the window.
        QVXSLTransformer::setTransformersWithConfig({});
    }

    // Fills the entry sheet as a user would and presses OK.
    void addThroughSheet(const QString& type, const QString& from, const QString& to)
    {
        QVCatalogEntrySheet& sheet = *controller->catalogEntrySheet();
        // Adding with a row selected starts from that row's values, so the current cell is cleared
        // to begin without them.
        controller->catalogTable()->setCurrentCell(-1, -1);
        controller->addCatalogEntry();
        sheet.typePopUp()->setCurrentText(type);
        // A combo box emits `activated` only for a choice made by the user, so the handler is
        // called directly after the text is set from code.
        sheet.catalogEntryMapFromTypeSelected();
        // An external catalog has no identifier to map from and its field is disabled; `from` is
        // then ignored.
        if (sheet.mapFromField()->isEnabled())
            sheet.mapFromField()->setText(from);
        sheet.mapToField()->setText(to);
        QTest::mouseClick(sheet.findChild<QPushButton*>("catalogEntryOK"), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
    }

    std::shared_ptr<QuorvelTest::TestAppPreferences> preferences;
    // Declared before the controller, so it is destroyed after it.
    std::shared_ptr<QVCatalog> catalog = std::make_shared<QVCatalog>();
    std::unique_ptr<QVPreferencesWindowController> controller;
};

TEST_F(PreferencesWindowTest, EveryEntryTypeAddedThroughTheSheetResolvesAtOnce)
{
    // The catalog that the delegate and external entries name.
    QTemporaryDir folder;
    QFile file(folder.filePath("next.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">
  <public publicId="-//D//DTD X//EN" uri="file:///d/public.dtd"/>
  <system systemId="http://d/system.dtd" uri="file:///d/system.dtd"/>
  <uri name="http://d/u.xsd" uri="file:///d/u.xsd"/>
  <system systemId="http://next/x.dtd" uri="file:///next/x.dtd"/>
</catalog>)");
    file.close();
    const QString next = platform::URL::fileURLWithPath(file.fileName()).absoluteString();

    enum Lookup { PublicID, SystemID, URI };
    const struct {
        QString type, from, to;
        Lookup lookup;
        QString identifier, expected;
    } cases[] = {
        {"Public ID", "-//P//DTD P//EN", "file:///p.dtd", PublicID, "-//P//DTD P//EN", "file:///p.dtd"},
        {"Delegate Public ID", "-//D//", next, PublicID, "-//D//DTD X//EN", "file:///d/public.dtd"},
        {"System ID", "http://s/s.dtd", "file:///s.dtd", SystemID, "http://s/s.dtd", "file:///s.dtd"},
        {"Delegate System ID", "http://d/", next, SystemID, "http://d/system.dtd", "file:///d/system.dtd"},
        {"Rewrite System ID", "http://r/", "file:///local/", SystemID, "http://r/a/b.dtd", "file:///local/a/b.dtd"},
        {"URI", "http://u/u.xsd", "file:///u.xsd", URI, "http://u/u.xsd", "file:///u.xsd"},
        {"Delegate URI", "http://d/", next, URI, "http://d/u.xsd", "file:///d/u.xsd"},
        {"Rewrite URI", "http://ru/", "file:///ru/", URI, "http://ru/x/y.xsd", "file:///ru/x/y.xsd"},
        {"External Catalog", "", next, SystemID, "http://next/x.dtd", "file:///next/x.dtd"},
    };
    // A type added to the sheet without a case here fails the test instead of going unchecked.
    ASSERT_EQ(std::size(cases), size_t(QVCatalogEntrySheet::entryTypes().size()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        addThroughSheet(c.type, c.from, c.to);
        platform::URL found;
        switch (c.lookup) {
        case PublicID:
            // The other identifier is left null, so a match can come only from the kind of entry
            // under test.
            found = catalog->mappingForPublicIDSystemID(c.identifier, QString());
            break;
        case SystemID:
            found = catalog->mappingForPublicIDSystemID(QString(), c.identifier);
            break;
        case URI:
            found = catalog->mappingForURI(c.identifier);
            break;
        }
        EXPECT_EQ(found.absoluteString(), c.expected);
    }
    // The lookups above needed no event loop, but the table is read only after pending events have
    // run.
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->catalogTable()->rowCount(), 9);
    EXPECT_EQ(controller->catalogTable()->item(0, 1)->text(), QStringLiteral("-//P//DTD P//EN"));

    // Exported and imported into an empty catalog, the entries resolve the same.
    const QString exported = folder.filePath("exported.xml");
    ASSERT_TRUE(controller->exportCatalogToPath(exported));
    // Emptying the catalog first makes sure that the lookups below are answered by imported
    // entries. The external entry still points to next.xml, which exists until `folder` goes out
    // of scope.
    catalog->removeAllItems();
    ASSERT_TRUE(controller->importCatalogFromPath(exported));
    EXPECT_EQ(catalog->mappingForURI("http://ru/x/y.xsd").absoluteString(), QStringLiteral("file:///ru/x/y.xsd"));
    EXPECT_EQ(catalog->mappingForPublicIDSystemID(QString(), "http://next/x.dtd").absoluteString(),
              QStringLiteral("file:///next/x.dtd"));
}

TEST_F(PreferencesWindowTest, EntrySheetPlaceholdersEditingAndAddingFromARow)
{
    QVCatalogEntrySheet& sheet = *controller->catalogEntrySheet();
    // Four entries are added in order, so the digit in each identifier equals its row and its
    // index in the catalog.
    for (const char* id : {"http://a/0", "http://a/1", "http://a/2", "http://a/3"})
        addThroughSheet("System ID", id, "file:///x.dtd");

    // The sheet is closed at this point; its type handler updates the fields all the same.
    sheet.typePopUp()->setCurrentText("Delegate System ID");
    sheet.catalogEntryMapFromTypeSelected();
    EXPECT_EQ(sheet.mapFromField()->placeholderText(), QStringLiteral("System ID prefix to delegate"));
    EXPECT_EQ(sheet.mapToField()->placeholderText(), QStringLiteral("URL of catalog to delegate to"));
    sheet.typePopUp()->setCurrentText("Rewrite URI");
    sheet.catalogEntryMapFromTypeSelected();
    EXPECT_EQ(sheet.mapFromField()->placeholderText(), QStringLiteral("URI prefix to rewrite"));
    sheet.typePopUp()->setCurrentText("External Catalog");
    sheet.catalogEntryMapFromTypeSelected();
    EXPECT_FALSE(sheet.mapFromField()->isEnabled());
    EXPECT_EQ(sheet.mapToField()->placeholderText(), QStringLiteral("URL of catalog"));
    // Leaving the external type has to enable the identifier field again, not just change its
    // placeholder.
    sheet.typePopUp()->setCurrentText("URI");
    sheet.catalogEntryMapFromTypeSelected();
    EXPECT_TRUE(sheet.mapFromField()->isEnabled());
    EXPECT_EQ(sheet.mapFromField()->placeholderText(), QStringLiteral("URI to map from"));

    // Editing row 3 replaces entry 3.
    QCoreApplication::processEvents();
    controller->editCatalogEntry(3);
    EXPECT_EQ(sheet.mapFromField()->text(), QStringLiteral("http://a/3"));
    sheet.mapToField()->setText("file:///edited.dtd");
    // Closing this way commits the fields. The count stays at 4 because the entry is replaced in
    // place.
    sheet.closeCatalogEntrySheet();
    ASSERT_EQ(catalog->catalog().size(), 4u);
    EXPECT_EQ(catalog->catalog()[3]->URL().absoluteString(), QStringLiteral("file:///edited.dtd"));

    // Adding with row 2 selected starts from row 2 and appends.
    QCoreApplication::processEvents();
    controller->catalogTable()->selectRow(2);
    controller->addCatalogEntry();
    EXPECT_EQ(sheet.mapFromField()->text(), QStringLiteral("http://a/2"));
    sheet.mapFromField()->setText("http://a/4");
    sheet.closeCatalogEntrySheet();
    ASSERT_EQ(catalog->catalog().size(), 5u);
    EXPECT_EQ(catalog->catalog()[4]->systemID(), QStringLiteral("http://a/4"));

    // A row outside the table opens nothing.
    controller->editCatalogEntry(7);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(PreferencesWindowTest, TransformerOfEachKindConfiguredThroughTheListSheet)
{
    QVTransformersSheet& sheet = *controller->transformersSheet();
    controller->showTransformersSheet();
    // The list may already hold transformers, so every index below is counted from this number.
    const int before = int(sheet.configurations().size());
    for (const QVTransformersSheet::Type& type : QVTransformersSheet::types()) {
        SCOPED_TRACE(type.title.toStdString());
        // Each pass starts with no row selected rather than with the one left by the previous
        // pass.
        sheet.selectIndex(-1);
        sheet.addTransformer();
        sheet.typePopUp()->setCurrentText(type.title);
        sheet.transformerTypeSelected();
        sheet.displayNameField()->clear();
        // Real key presses make the line edit emit `textEdited`, which `setText` does not do.
        QTest::keyClicks(sheet.displayNameField(), "My " + type.title);
        // The libxslt kind is the only one given no command path or arguments.
        if (type.className != QLatin1String("QVXSLTransformerLibXSLT")) {
            sheet.commandPathField()->setText("/usr/bin/java");
            // The path was set from code, so the signal that typing would have sent is emitted by
            // hand.
            emit sheet.commandPathField()->textEdited("/usr/bin/java");
            QTest::keyClicks(sheet.argumentsField(), "-s:in");
        }
    }
    sheet.accept();  // Done applies the list
    QCoreApplication::processEvents();

    const QVariantList configs = QVXSLTransformer::transformerConfigs();
    ASSERT_EQ(configs.size(), before + 4);
    // New transformers were appended in the order of the types. With `before` at 1, types 0 to 3
    // are found at configs 1 to 4.
    for (int i = 0; i < 4; ++i) {
        const QVTransformersSheet::Type& type = QVTransformersSheet::types()[size_t(i)];
        const auto transformer = QVXSLTransformer::transformerWithConfig(configs[before + i].toMap());
        ASSERT_TRUE(transformer) << type.title.toStdString();
        EXPECT_EQ(transformer->transformerTypeDisplayName(), type.title);
        EXPECT_EQ(transformer->displayName(), "My " + type.title);
    }
    // The last one typed is the default, and the menu checks it.
    EXPECT_EQ(QVSPreferences::sharedPreferences()->defaultTransformer(), QStringLiteral("My Other (External)"));
    EXPECT_EQ(QVXSLTransformer::defaultTransformer()->displayName(), QStringLiteral("My Other (External)"));
    const QList<QAction*> items = controller->defaultTransformerPopUpButton()->menu()->actions();
    // The menu holds the `before` + 4 transformers and two more items, the last of which opens the
    // list sheet.
    ASSERT_EQ(items.size(), before + 6);
    EXPECT_TRUE(items[before + 3]->isChecked());
    EXPECT_EQ(items.last()->text(), QStringLiteral("Edit List..."));

    // The external kind's preview follows the typing and the path picker; a cancelled picker
    // changes nothing.
    controller->showTransformersSheet();
    sheet.selectIndex(before + 3);
    // The two spaces between command and arguments belong to the expected text.
    EXPECT_EQ(sheet.commandLinePreview()->text(), QStringLiteral("/usr/bin/java  -s:in"));
    QStringList titles;
    QString answer = "/opt/java/bin/java";
    // The chooser is static and captures local variables by reference, so it has to be removed
    // before this test returns. It reads `answer` at each call, which lets the test change the
    // reply between pickers.
    QVTransformersSheet::setFileChooser([&](QWidget*, const QString& title) {
        titles << title;
        return answer;
    });
    sheet.selectJavaPath();
    EXPECT_EQ(sheet.commandLinePreview()->text(), QStringLiteral("/opt/java/bin/java  -s:in"));
    // An empty path stands for a cancelled picker.
    answer.clear();
    sheet.selectSaxonJarPath();
    QVTransformersSheet::setFileChooser(nullptr);
    EXPECT_EQ(titles, (QStringList{"Select Java Command...", "Select Saxon Jar File..."}));
    EXPECT_EQ(sheet.configurations()[before + 3].toMap().value(QVXSLTransformerConfigKeyCommandPath),
              QStringLiteral("/opt/java/bin/java"));
    // The key must be absent altogether; an empty path stored under it would fail here.
    EXPECT_FALSE(sheet.configurations()[before + 3].toMap().contains(QVXSLTransformerConfigKeySaxonJarPath));
    sheet.reject();
}

TEST_F(PreferencesWindowTest, ColourSchemeMenuChecksTheCurrentSchemeAndSelects)
{
    QVSPreferences* shared = QVSPreferences::sharedPreferences();
    const QVariantList schemes = shared->colourSchemes();
    ASSERT_GE(schemes.size(), 2);
    QMenu* menu = controller->colourSchemesPopUpButton()->menu();
    // Two items follow the schemes. The loop below relies on the schemes coming first, in the
    // order of the preferences.
    ASSERT_EQ(menu->actions().size(), schemes.size() + 2);
    for (int i = 0; i < schemes.size(); ++i)
        EXPECT_EQ(menu->actions()[i]->isChecked(),
                  schemes[i].toMap().value("Name").toString() == shared->currentColourSchemeName());
    const QString other = schemes[1].toMap().value("Name").toString();
    menu->actions()[1]->trigger();
    EXPECT_EQ(shared->currentColourSchemeName(), other);
    // The menu is fetched from the button again, since `menu` might not survive a rebuild after
    // the selection.
    EXPECT_TRUE(controller->colourSchemesPopUpButton()->menu()->actions()[1]->isChecked());
}

TEST_F(PreferencesWindowTest, SchemesSheetCopiesRemovesAndStoresOnDone)
{
    QVSPreferences* shared = QVSPreferences::sharedPreferences();
    const QVariantList before = shared->colourSchemes();
    controller->showSchemesSheet();
    QVColourSchemesSheet& sheet = *controller->colourSchemesSheet();
    // Schemes A, B, C become A, B, C, Copy of B, and then B, C, Copy of B once row 0 is removed.
    // The count therefore ends where it began, and only the names show the change.
    sheet.list()->setCurrentRow(1);
    sheet.addScheme();
    sheet.list()->setCurrentRow(0);
    sheet.removeScheme();
    EXPECT_EQ(shared->colourSchemes(), before);  // nothing stored before Done
    sheet.accept();
    const QVariantList after = shared->colourSchemes();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.last().toMap().value("Name"), "Copy of " + before[1].toMap().value("Name").toString());
    EXPECT_EQ(controller->colourSchemesPopUpButton()->menu()->actions()[after.size() - 1]->text(),
              after.last().toMap().value("Name").toString());

    // Restoring merges the built-in schemes back and keeps the copy.
    controller->showSchemesSheet();
    // The scheme removed from row 0 comes back beside the copy, which makes one more than at the
    // start. `sheet` is still the reference taken earlier, so the controller has to reuse one
    // sheet object.
    sheet.restoreDefaultSchemes();
    sheet.accept();
    EXPECT_EQ(shared->colourSchemes().size(), before.size() + 1);
}

TEST_F(PreferencesWindowTest, GeneralControlsFollowAndWriteTheirPreferences)
{
    auto* hidden = controller->generalTabView()->findChild<QCheckBox*>("showHiddenFilesCheckBox");
    ASSERT_TRUE(hidden);
    // The preference is changed, then the box, then the preference again, to show that the box
    // still follows after it has been operated itself.
    QVPreferences::setShowHiddenFiles(false);
    EXPECT_FALSE(hidden->isChecked());
    hidden->setChecked(true);
    EXPECT_TRUE(QVPreferences::showHiddenFiles());
    QVPreferences::setShowHiddenFiles(false);
    EXPECT_FALSE(hidden->isChecked());

    auto* timeout = controller->generalTabView()->findChild<QDoubleSpinBox*>("downloadTimeoutField");
    ASSERT_TRUE(timeout);
    // Checked both ways as well: 42 goes from the preference to the field, 17 from the field to
    // the preference.
    QVSPreferences::sharedPreferences()->setDownloadTimeout(42);
    EXPECT_EQ(timeout->value(), 42);
    timeout->setValue(17);
    EXPECT_EQ(QVSPreferences::sharedPreferences()->downloadTimeout(), 17);
}

TEST_F(PreferencesWindowTest, LongFontNameKeepsClearOfItsButtonOnTheLabelsBaseline)
{
    QWidget parent;
    auto* label = new QLabel("Editor font:", &parent);
    // At 200 letters the name is far wider than the space before the button, so its width has to
    // be limited.
    auto* name = new QLabel(QString(200, 'W'), &parent);
    auto* button = new QPushButton("Set...", &parent);
    label->setGeometry(10, 20, 90, 20);
    name->setGeometry(110, 0, 50, 30);
    button->setGeometry(400, 18, 80, 24);
    QVPreferencesWindowController::alignFontNameWithFontLabelAndSetFontButton(name, label, button);
    // QRect::right() is x + width - 1, hence the added 1. The name must end 50 short of the button
    // at 400, so from x = 110 it gets a width of 240.
    EXPECT_EQ(name->geometry().right() + 1, 350);
    EXPECT_EQ(name->x(), 110);
    EXPECT_EQ(name->height(), 30);
    const QFontMetrics metrics(name->font());
    // Both sides give the top of vertically centred text. With a font height of 16 the label's
    // text starts at 20 + 2 = 22, and the name, 30 high, has to be at y = 15 because 15 + 7 = 22.
    EXPECT_EQ(name->y() + (30 - metrics.height()) / 2, 20 + (20 - metrics.height()) / 2);
}

TEST_F(PreferencesWindowTest, PictureOfEachViewShowsItsControls)
{
    QWidget* window = controller->window();
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->grab().size(), QSize(560, 380));
    // Each toolbar item is paired with the object names of widgets that must be visible once its
    // view is chosen.
    const struct {
        const char* item;
        QStringList controls;
    } views[] = {
        {"appearanceToolbarItem", {"editorFontName", "setEditorFontButton", "outlineFontName", "colourSchemesPopUpButton"}},
        {"catalogToolbarItem", {"catalogTableView", "addCatalogEntryButton", "removeCatalogEntryButton"}},
        {"transformersToolbarItem", {"defaultTransformerPopUpButton"}},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.item);
        controller->toolbar()->findChild<QAction*>(view.item)->trigger();
        QTest::qWait(400);  // the frame's animation
        EXPECT_FALSE(window->grab().isNull());
        for (const QString& name : view.controls) {
            auto* widget = window->findChild<QWidget*>(name);
            // Stops before a null widget is used in the next check.
            ASSERT_TRUE(widget) << name.toStdString();
            EXPECT_TRUE(widget->isVisible()) << name.toStdString();
        }
        EXPECT_TRUE(controller->toolbar()->isVisible());
    }
}

}  // namespace

namespace {

TEST(CatalogEntryValueTransformerTest, RoundTripsEveryTypeAndRefusesWrongKinds)
{
    const QVTransformerArrayOfDictionaryToArrayOfCatalogEntry transformer;
    QVariantList entries;
    for (const QString& type : QVCatalogEntrySheet::entryTypes())
        entries << QVariant::fromValue(QVCatalogEntry::catalogEntryWithTypeFromURL(
            type, "id:" + type, platform::URL::URLWithString("file:///" + QString(type).remove(' '))));
    // Inserted in the middle to show that dropping it closes the gap. Ten entries give nine rows,
    // and row 3 is again Delegate System ID; had this one been kept, System ID would be there.
    entries.insert(2, QVariant::fromValue(std::make_shared<QVCatalogEntry>()));  // of no type: left out
    const QVariantList rows = transformer.transformedValue(entries).toList();
    ASSERT_EQ(rows.size(), 9);
    const QVariantMap delegateSystem = rows[3].toMap();
    EXPECT_EQ(delegateSystem.value("catalogEntryType"), QStringLiteral("Delegate System ID"));
    EXPECT_EQ(delegateSystem.value("systemID"), QStringLiteral("id:Delegate System ID"));
    EXPECT_EQ(delegateSystem.value("URL"), QStringLiteral("file:///DelegateSystemID"));
    // The last type is the external catalog, whose row carries no system identifier even though
    // the entry was created with an "id:" text.
    EXPECT_FALSE(rows[8].toMap().contains("systemID"));

    const QVariantList back = transformer.reverseTransformedValue(rows).toList();
    ASSERT_EQ(back.size(), 9);
    for (int i = 0; i < 9; ++i) {
        const auto entry = back[i].value<std::shared_ptr<QVCatalogEntry>>();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->catalogEntryType(), QVCatalogEntrySheet::entryTypes()[i]);
        // The external catalog at index 8 comes back without an identifier; the other eight keep
        // theirs.
        EXPECT_EQ(QVCatalogEntrySheet::identifierOfEntry(*entry), i == 8 ? QString() : "id:" + entry->catalogEntryType());
    }

    // An invalid value passes through as invalid, while a value of the wrong kind throws, whether
    // it is the list itself or one of its elements.
    EXPECT_FALSE(transformer.transformedValue(QVariant()).isValid());
    EXPECT_THROW(transformer.transformedValue(QStringLiteral("no list")), QVException);
    EXPECT_THROW(transformer.transformedValue(QVariantList{1}), QVException);
    EXPECT_THROW(transformer.reverseTransformedValue(QVariantList{QStringLiteral("no map")}), QVException);
}

}  // namespace
