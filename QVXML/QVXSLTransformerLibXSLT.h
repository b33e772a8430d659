// The built-in transformer, which applies stylesheets in memory with libxslt.
//
// For now it holds its three values only; its transformation operation is added with the
// XSLT engine, as an override of the transformers' shared operation.
#pragma once

#include "QVXML/QVXSLTransformer.h"

class QVXSLTransformerLibXSLT : public QVXSLTransformer {
public:
    // The plain initialiser: display name "LibXSLT", nothing else set.
    QVXSLTransformerLibXSLT();
    QVXSLTransformerLibXSLT(const QString& displayName, const QString& commandPath, const QString& argumentString);

    static std::shared_ptr<QVXSLTransformerLibXSLT> transformerWithDisplayNameCommandPathArgumentString(
        const QString& displayName, const QString& commandPath, const QString& argumentString);

    QString transformerClassName() const override;
    QString transformerTypeDisplayName() const override;
};
