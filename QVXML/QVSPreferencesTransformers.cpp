// The preferences' operation that needs the XML library's transformer classes.
#include "QVServices/QVSPreferences.h"

#include "QVXML/Transform/QVXSLTransformerLibXSLT.h"

void QVSPreferences::registerDefaultTransformers(bool force)
{
    if (!force && defaults().objectForKey(QVXSLTransformersKey).isValid())
        return;
    // The registry makes the list current and writes it back through setTransformers and
    // setDefaultTransformer of the shared preferences.
    QVXSLTransformer::setTransformers({QVXSLTransformerLibXSLT::transformerWithDisplayNameCommandPathArgumentString(
        QStringLiteral("LibXSLT"), QString(), QString())});
}
