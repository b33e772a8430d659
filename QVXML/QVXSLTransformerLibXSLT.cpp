/*
 * Gives the built-in kind of transformer its identity: its three values go to the base class,
 * which stores them, and the overrides here answer the names that tell it apart.
 */
#include "QVXML/QVXSLTransformerLibXSLT.h"

// The two null strings count as not set, so a configuration of this transformer has no command
// path or argument keys.
QVXSLTransformerLibXSLT::QVXSLTransformerLibXSLT()
    : QVXSLTransformer(QStringLiteral("LibXSLT"), QString(), QString())
{
}

QVXSLTransformerLibXSLT::QVXSLTransformerLibXSLT(const QString& displayName, const QString& commandPath,
                                                 const QString& argumentString)
    : QVXSLTransformer(displayName, commandPath, argumentString)
{
}

// Hides the base class's static function of the same name, so the class named in the call decides
// which kind is made.
std::shared_ptr<QVXSLTransformerLibXSLT> QVXSLTransformerLibXSLT::transformerWithDisplayNameCommandPathArgumentString(
    const QString& displayName, const QString& commandPath, const QString& argumentString)
{
    return std::make_shared<QVXSLTransformerLibXSLT>(displayName, commandPath, argumentString);
}

QString QVXSLTransformerLibXSLT::transformerClassName() const { return QStringLiteral("QVXSLTransformerLibXSLT"); }
QString QVXSLTransformerLibXSLT::transformerTypeDisplayName() const { return QStringLiteral("LibXSLT (Built-in)"); }
