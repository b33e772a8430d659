#include "QVXML/Transform/QVXSLTransformerDefaults.h"

#include "QVServices/QVSPreferences.h"
#include "QVXML/Transform/QVXSLTransformerLibXSLT.h"

void QVXSLTransformerDefaults::registerDefaultTransformers(const QVSPreferences& preferences, bool force)
{
    if (!force && preferences.defaults().objectForKey(QVXSLTransformersKey).isValid())
        return;
    // The registry makes the list current and writes it back through setTransformers and
    // setDefaultTransformer of the shared preferences.
    QVXSLTransformer::setTransformers({QVXSLTransformerLibXSLT::transformerWithDisplayNameCommandPathArgumentString(
        QStringLiteral("LibXSLT"), QString(), QString())});
}
