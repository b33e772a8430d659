// The Saxon/Java transformer ("Saxon/Java (External)"): runs the Java edition of Saxon from a
// jar the user names, through the Java runtime in the command path, as an external command
// (the work area, the exported paths and the reading back of the base class).
//
// The command line: the Java path and the jar path, each trimmed and between double quotes,
// then Saxon's options for the three work-area files, then the additional arguments. The two
// paths are escaped for the double quotes, so that no path runs shell code; an ordinary path
// reads exactly as typed. The additional arguments are shell text by design.
#pragma once

#include "QVXML/Transform/QVXSLTransformer.h"

class QVXSLTransformerSaxon : public QVXSLTransformer {
public:
    // The plain initialiser: display name "Saxon/Java", command path "/usr/bin/java".
    QVXSLTransformerSaxon();
    // The argument string is dropped: this kind does not use it.
    QVXSLTransformerSaxon(const QString& displayName, const QString& commandPath, const QString& argumentString);
    QVXSLTransformerSaxon(const QString& displayName, const QString& commandPath, const QString& saxonJarPath,
                          const QString& additionalArgumentString);
    // Display name, command path, jar path and additional arguments of `config`.
    explicit QVXSLTransformerSaxon(const QVariantMap& config);

    // A new transformer of this kind; the argument string is dropped.
    static std::shared_ptr<QVXSLTransformerSaxon> transformerWithDisplayNameCommandPathArgumentString(
        const QString& displayName, const QString& commandPath, const QString& argumentString);
    // Makes a new transformer of this kind (plain initialiser) the registry's default.
    static void setDefaultTransformer();

    QVariantMap config() const override;
    QString transformerClassName() const override;
    QString transformerTypeDisplayName() const override;
    QString commandLine() const override;
    QString loggedCommandLine() const override;

    QString saxonJarPath() const;
    void setSaxonJarPath(const QString& path);
    QString additionalArgumentString() const;
    void setAdditionalArgumentString(const QString& arguments);

private:
    // The command line with `additional` in place of the additional arguments.
    QString commandLineWithAdditionalArguments(const QString& additional) const;

    mutable std::mutex m_mutex;  // guards the two values
    QString m_saxonJarPath;
    QString m_additionalArgumentString;
};
