// QVTextView: commands that the key handler sends whose bodies belong to other parts of the
// view (value navigation). Each stays a no-op, never a beep, until its part
// replaces it here.
#include "app/Editor/QVTextView.h"

void QVTextView::selectNextValue() {}

void QVTextView::selectPreviousValue() {}

void QVTextView::selectNextAttributeOrNamespaceValue() {}

void QVTextView::selectPreviousAttributeOrNamespaceValue() {}
