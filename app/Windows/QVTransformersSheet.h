// The transformer list sheet of the preferences window: the configured XSLT transformers by
// name, and for the selected one its type (four kinds, each with its own tab of settings), its
// name, paths and arguments, with the command line an external kind would run. Changes go to
// the sheet's own copy of the configurations; apply() hands them to the transformer registry
// and the preferences.
#pragma once

#include <QDialog>
#include <QVariantList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

class QVTransformersSheet : public QDialog {
    Q_OBJECT

public:
    struct Type {
        QString title;
        QString className;
        QString helpAnchor;
    };
    // The four kinds, in menu and tab order.
    static const std::vector<Type>& types();

    explicit QVTransformersSheet(QWidget* parent);

    // Loads the registry's configurations and selects the default transformer.
    void reload();
    QVariantList configurations() const { return m_configs; }
    int selectedIndex() const;
    void selectIndex(int index);

    // The type pop-up's action: the tab and the class of the selected configuration.
    void transformerTypeSelected();
    // Refreshes the command-line preview from the selected configuration.
    void transformerSaxonEdited();
    void addTransformer();
    void removeTransformer();
    // Makes the configurations the registry's and stores them with the default's name.
    void apply();

    // The path pickers: a chosen file's path goes into the selected configuration; a
    // cancelled chooser changes nothing.
    void selectJavaPath();
    void selectSaxonJarPath();
    void selectSaxonDylibPath();
    // Answers the chosen file's path for a chooser `title`, or a null string when cancelled
    // (an open panel unless a test installs its own).
    using FileChooser = std::function<QString(QWidget* parent, const QString& title)>;
    static void setFileChooser(FileChooser chooser);

    QComboBox* typePopUp() const { return m_type; }
    QLineEdit* displayNameField() const { return m_displayName; }
    QLineEdit* commandPathField() const { return m_commandPath; }
    QLineEdit* jarPathField() const { return m_jarPath; }
    QLineEdit* argumentsField() const { return m_arguments; }
    QLineEdit* dylibPathField() const { return m_dylibPath; }
    QLabel* commandLinePreview() const { return m_commandLine; }

private:
    void showSelected();
    void setValue(const QString& key, const QString& value);
    void refreshNames();
    bool choosePathForKey(const QString& title, const QString& key, QLineEdit* field);

    QVariantList m_configs;
    QListWidget* m_list = nullptr;
    QComboBox* m_type = nullptr;
    QStackedWidget* m_tabs = nullptr;
    QLineEdit* m_displayName = nullptr;
    QLineEdit* m_commandPath = nullptr;
    QLineEdit* m_jarPath = nullptr;
    QLineEdit* m_arguments = nullptr;
    QLineEdit* m_dylibPath = nullptr;
    QLabel* m_commandLine = nullptr;
    bool m_loading = false;
};
