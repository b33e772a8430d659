// An edit inside a markup declaration of a DTD or internal subset: the fragment is the
// declaration from its "<" to its ">".
#pragma once

#include "app/Edit/QVEdit.h"

class QVEditDTD : public QVEdit {
public:
    // Declarations are parsed as they stand: the dummy tags are empty.
    QVEditDTD(platform::Range fragmentRange, QVEditSource* source, QVEditDelegate* delegate);
    const char* className() const override { return "QVEditDTD"; }

protected:
    QString parsableDocument(bool preservesSpaces) override;
};
